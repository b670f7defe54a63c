#!/usr/bin/env bash
# The storage figures on both back ends in one run, side by side: history
# search over 200,000 waybills, a 10,000-row import with the duplicate
# check, opening the entry window; first on the SQLite file, then on a
# PostgreSQL server of the run's own (a private cluster on a Unix socket,
# stopped at the end).
#   bench/backends.sh [BUILD_DIR]     (default: build)
set -euo pipefail
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$SRC/build}" && pwd)"
cmake --build "$BUILD" --target bench_history_search bench_import bench_entry_window >/dev/null

work="$(mktemp -d /tmp/kdd-bench-XXXXXX)"
chmod 755 "$work"
port=$((30000 + $$ % 20000))
cluster="$SRC/tests/server/pg_cluster.sh"
trap '"$cluster" stop "$work/pg" "$work/s" "$port" >/dev/null || true; rm -rf "$work"' EXIT
"$cluster" start "$work/pg" "$work/s" "$port" >/dev/null

export QT_QPA_PLATFORM=offscreen LANG="${LANG:-zh_CN.UTF-8}"
export KDD_TEST_PG_CONNECTION="host=$work/s port=$port user=kdd dbname=postgres"
results="$work/results"
mkdir -p "$results"
for backend in sqlite postgresql; do
  for bench in history_search import entry_window; do
    echo "== $bench on $backend" >&2
    KDD_TEST_BACKEND=$backend "$BUILD/bench/bench_$bench" --benchmark_format=csv \
      >"$results/$bench.$backend.csv" 2>"$results/$bench.$backend.log" || {
      cat "$results/$bench.$backend.log" >&2
      exit 1
    }
  done
done

# name, SQLite ms, server ms, ratio
printf '%-48s %12s %12s %7s\n' benchmark "sqlite ms" "server ms" ratio
for bench in history_search import entry_window; do
  join -t, <(grep '^"BM_' "$results/$bench.sqlite.csv" | cut -d, -f1,3 | sort) \
           <(grep '^"BM_' "$results/$bench.postgresql.csv" | cut -d, -f1,3 | sort) |
    awk -F, '{ printf "%-48s %12.1f %12.1f %7.2f\n", $1, $2, $3, ($2 > 0 ? $3 / $2 : 0) }'
done
