#!/usr/bin/env bash
# Starts the program under an X server on a copy of the delivered program
# folder and reads every window's title as a window manager reads it: the
# UTF-8 property and the locale-encoded one must both be exactly the caption.
#   window-titles.sh <kddprint> <delivered folder> <LC_ALL value or "default">
# Run it under xvfb-run.
set -euo pipefail
program=$1 delivered=$2 locale=$3

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$delivered"/. "$work"/
cp "$program" "$work"/kddprint
mkdir -m 700 "$work/xdg"

unset QT_QPA_PLATFORM LANGUAGE LC_ALL
if [ "$locale" != default ]; then export LC_ALL="$locale"; fi
# No print spooler: with several queues installed a message about the bill
# printer would come first and hold the entry window back.
LANG=zh_CN.UTF-8 XDG_RUNTIME_DIR="$work/xdg" CUPS_SERVER="$work/no-cups.sock" \
  "$work/kddprint" --no-splash --no-folder-check >"$work/log" 2>&1 &
pid=$!

# "name|utf8 title|locale title" for every window of the program.
titles() {
  local id
  for id in $(xwininfo -root -tree | grep -F '("kddprint" ' | awk '{print $1}'); do
    local net wm
    net=$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    wm=$(LC_ALL=C.UTF-8 xprop -id "$id" -notype WM_NAME | sed -n 's/^WM_NAME = "\(.*\)"$/\1/p')
    printf '%s|%s|%s\n' "$id" "$net" "$wm"
  done
}

# The main window and the entry window's question about the default sender.
question="调入默认寄件人"
for _ in $(seq 1 60); do
  list=$(titles)
  if grep -qF "|$question|" <<<"$list" && grep -q '|砚舟快递打印软件V' <<<"$list"; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended:"; cat "$work/log"; exit 1; fi
  sleep 0.5
done
echo "$list"

fail=0
grep -qF "|$question|$question" <<<"$list" || { echo "no message box captioned exactly $question"; fail=1; }
grep -qE '\|砚舟快递打印软件V[0-9.]+- 欢迎登陆官方网站 [^ |]+\|' <<<"$list" \
  || { echo "no main window captioned exactly as the program sets it"; fail=1; }
while IFS='|' read -r id net wm; do
  [ -z "$net" ] && continue
  if [ "$net" != "$wm" ]; then echo "$id: WM_NAME \"$wm\" differs from _NET_WM_NAME \"$net\""; fail=1; fi
  case "$net" in *" — "*) echo "$id: \"$net\" carries more than its caption"; fail=1 ;; esac
done <<<"$list"
exit $fail
