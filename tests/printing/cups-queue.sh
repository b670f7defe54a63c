#!/usr/bin/env bash
# Test print spooler: starts cupsd when it is not running and adds two PDF
# queues (cups-pdf): KDDTEST without unprintable margins and KDDTESTM with
# 6.35 mm / 12.7 mm ones, as a real printer has. "stop" removes the queues
# and stops cupsd only when "start" started it.
#   cups-queue.sh start|stop
set -euo pipefail

STATE="${KDD_CUPS_STATE:-/tmp/kdd-cups-test}"
QUEUES=(KDDTEST KDDTESTM)
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

cups_up() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }   # lpstat -r exits 0 either way

wait_for() {   # seconds, command...
  local tries=$(( $1 * 4 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.25; done
  return 1
}

queue_ready() { lpstat -a "$1" 2>/dev/null | grep -q 'accepting requests' && lpstat -p "$1" 2>/dev/null | grep -q 'enabled'; }

start() {
  [ -f "$PPD" ] || { echo "cups-pdf is not installed ($PPD missing)" >&2; exit 1; }
  mkdir -p "$STATE" /run/cups
  # A cupsd still shutting down keeps its socket a moment: try again.
  local attempt
  for attempt in 1 2 3; do
    cups_up && break
    setsid /usr/sbin/cupsd -f </dev/null >"$STATE/cupsd.out" 2>&1 &
    echo $! >"$STATE/cupsd.pid"
    wait_for 10 cups_up && break
    sleep 1
  done
  cups_up || { echo "cupsd did not start" >&2; cat "$STATE/cupsd.out" >&2; exit 1; }
  sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 36 577 806"|' "$PPD" >"$STATE/margins.ppd"
  lpadmin -p KDDTEST -v cups-pdf:/ -E -P "$PPD" 2>/dev/null
  lpadmin -p KDDTESTM -v cups-pdf:/ -E -P "$STATE/margins.ppd" 2>/dev/null
  for q in "${QUEUES[@]}"; do
    wait_for 20 queue_ready "$q" || { echo "queue $q not ready" >&2; lpstat -t >&2 || true; exit 1; }
  done
  echo "queues ready: ${QUEUES[*]}"
}

stop() {
  if cups_up; then
    for q in "${QUEUES[@]}"; do lpadmin -x "$q" 2>/dev/null || true; done
  fi
  if [ -f "$STATE/cupsd.pid" ]; then
    local pid; pid=$(cat "$STATE/cupsd.pid")
    # Only the cupsd this script started, and only while it still is one.
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q '^/usr/sbin/cupsd -f'; then
      kill "$pid"
      wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || true
    fi
    rm -f "$STATE/cupsd.pid"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
