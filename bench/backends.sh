#!/usr/bin/env bash
# The storage figures on both back ends in one run, side by side: history
# search over 200,000 waybills, a 10,000-row import with the duplicate
# check, opening the entry window; first on the SQLite file, then on a
# PostgreSQL server of the run's own (a private cluster on a Unix socket,
# stopped at the end).
#   bench/backends.sh [BUILD_DIR]     (default: build)
#   KDD_BENCH_FILTER=REGEX bench/backends.sh   only the benchmarks matching REGEX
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
    KDD_TEST_BACKEND=$backend "$BUILD/bench/bench_$bench" --benchmark_format=json \
      --benchmark_filter="${KDD_BENCH_FILTER:-.}" \
      >"$results/$bench.$backend.json" 2>"$results/$bench.$backend.log" || {
      cat "$results/$bench.$backend.log" >&2
      exit 1
    }
  done
done

# name, SQLite ms, server ms, ratio
python3 - "$results" <<'PY'
import json, pathlib, sys
results = pathlib.Path(sys.argv[1])
print(f"{'benchmark':<44} {'sqlite ms':>10} {'server ms':>10} {'ratio':>6}")
for bench in ("history_search", "import", "entry_window"):
    runs = {}
    for backend in ("sqlite", "postgresql"):
        data = json.loads((results / f"{bench}.{backend}.json").read_text())
        for b in data["benchmarks"]:
            runs.setdefault(b["name"], {})[backend] = b["real_time"]
    for name, t in runs.items():
        s, p = t.get("sqlite", 0.0), t.get("postgresql", 0.0)
        print(f"{name:<44} {s:>10.1f} {p:>10.1f} {p / s if s else 0:>6.2f}")
PY
