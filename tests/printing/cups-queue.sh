#!/usr/bin/env bash
# Test print spooler: starts cupsd when it is not running and adds two PDF
# queues (cups-pdf): KDDTEST without unprintable margins and KDDTESTM with
# 6.35 mm / 12.7 mm ones, as a real printer has. "stop" removes the queues
# and stops cupsd only when "start" started it and no other test run (another
# build folder) still uses it.
#   cups-queue.sh start|stop [user]     user: e.g. the build folder
set -euo pipefail
# lpstat answers in the user's language; the checks below read its English words.
export LC_ALL=C

STATE="${KDD_CUPS_STATE:-/tmp/kdd-cups-test}"
QUEUES=(KDDTEST KDDTESTM)
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
USER_TOKEN="$STATE/users/$(printf '%s' "${2:-default}" | md5sum | cut -c1-16)"

cups_up() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }   # lpstat -r exits 0 either way

wait_for() {   # seconds, command...
  local tries=$(( $1 * 4 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.25; done
  return 1
}

queue_ready() { lpstat -a "$1" 2>/dev/null | grep -q 'accepting requests' && lpstat -p "$1" 2>/dev/null | grep -q 'enabled'; }

our_cupsd() {   # prints the pid of the cupsd this script started, if it still runs
  [ -f "$STATE/cupsd.pid" ] || return 1
  local pid; pid=$(cat "$STATE/cupsd.pid")
  [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q 'cupsd' && echo "$pid"
}

start() {
  [ -f "$PPD" ] || { echo "cups-pdf is not installed ($PPD missing)" >&2; exit 1; }
  mkdir -p /run/cups "$STATE/users"
  touch "$USER_TOKEN"
  if ! cups_up; then
    # A scheduler that is still starting gets time (it can take long on a
    # machine without name service); a second one would fight it for the
    # socket, so only start one when none runs.
    if ! our_cupsd >/dev/null && ! pgrep -x cupsd >/dev/null; then
      # Without -f it daemonises (re-running itself as "cupsd -C …").
      /usr/sbin/cupsd </dev/null >"$STATE/cupsd.out" 2>&1 9>&-   # the child must not hold the lock
      wait_for 10 pgrep -x cupsd >/dev/null || true
      pgrep -n -x cupsd >"$STATE/cupsd.pid" || true
    fi
    wait_for 90 cups_up || { echo "cupsd did not start" >&2; cat "$STATE/cupsd.out" >&2; exit 1; }
  fi
  sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 36 577 806"|' "$PPD" >"$STATE/margins.ppd"
  queue_ready KDDTEST || lpadmin -p KDDTEST -v cups-pdf:/ -E -P "$PPD" 2>/dev/null
  queue_ready KDDTESTM || lpadmin -p KDDTESTM -v cups-pdf:/ -E -P "$STATE/margins.ppd" 2>/dev/null
  for q in "${QUEUES[@]}"; do
    wait_for 20 queue_ready "$q" || { echo "queue $q not ready" >&2; lpstat -t >&2 || true; exit 1; }
  done
  echo "queues ready: ${QUEUES[*]}"
}

stop() {
  rm -f "$USER_TOKEN"
  if [ -n "$(ls -A "$STATE/users" 2>/dev/null)" ]; then
    echo "queues still in use by another test run"
    return 0
  fi
  if cups_up; then
    for q in "${QUEUES[@]}"; do lpadmin -x "$q" 2>/dev/null || true; done
  fi
  local pid
  if pid=$(our_cupsd); then
    kill "$pid"
    wait_for 15 sh -c "! kill -0 $pid 2>/dev/null" || true
  fi
  rm -f "$STATE/cupsd.pid"
}

mkdir -p "$STATE"
exec 9>"$STATE/lock"
flock 9   # one start or stop at a time, across test runs
case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop [user]" >&2; exit 2 ;;
esac
