#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root and runs the installed
# kddprint-recognize with a fresh HOME: the data folder is laid out from the
# delivered files, recognition works, and a second start keeps a changed file.
# lintian finds no error in the package (copyright, changelog, manual pages).
set -euo pipefail
BUILD="$1"
VERSION="$2"
DEB="$BUILD/kddprint_${VERSION}_amd64.deb"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$DEB"
(cd "$BUILD" && cpack -G DEB --config CPackConfig.cmake >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack"; }
[ -f "$DEB" ] || fail "no package at $DEB"

depends="$(dpkg-deb -f "$DEB" Depends)"
for dep in libqt6sql6-sqlite fonts-noto-cjk fonts-arphic-gbsn00lp fonts-wqy-microhei qt6-translations-l10n cups-client libqt6widgets6; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
for f in usr/bin/kddprint usr/bin/kddprint-recognize usr/bin/kddprint-import \
         usr/share/kddprint/delivered/Data/EPData.ini usr/share/applications/kddprint.desktop \
         usr/share/icons/hicolor/256x256/apps/kddprint.png; do
  [ -e "$ROOT/$f" ] || fail "package lacks $f"
done
for f in usr/share/doc/kddprint/copyright usr/share/doc/kddprint/changelog.gz \
         usr/share/man/man1/kddprint.1.gz usr/share/man/man1/kddprint-recognize.1.gz \
         usr/share/man/man1/kddprint-import.1.gz usr/share/man/man1/kddprint-batch.1.gz; do
  [ -e "$ROOT/$f" ] || fail "package lacks $f"
done
# Debian's own checks: no error (warnings and information are allowed).
command -v lintian >/dev/null || fail "lintian is not installed"
lintian --fail-on error --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1 \
  || { cat "$WORK/lintian.log"; fail "lintian reports errors"; }
grep -q '^Name=砚舟快递打印$' "$ROOT/usr/share/applications/kddprint.desktop" || fail "desktop entry name"
grep -q '^Categories=Office;$' "$ROOT/usr/share/applications/kddprint.desktop" || fail "desktop entry category"

export HOME="$WORK/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
DATA="$HOME/.local/share/kddprint"
out="$("$ROOT/usr/bin/kddprint-recognize" "收货人：张三，手机：13800001111，浙江省杭州市西湖区文三路100号")"
[[ "$out" == *"13800001111"* && "$out" == *"杭州"* ]] || fail "recognition: $out"
[ -f "$DATA/Data/EPData.ini" ] || fail "no database in $DATA"
[ -f "$DATA/config/kdd1401.ini" ] || fail "no layout in $DATA"
cmp -s "$DATA/Data/EPData.ini" "$ROOT/usr/share/kddprint/delivered/Data/EPData.ini" || fail "database differs from the delivered one"

echo "; changed by the user" >>"$DATA/config/kdd1401.ini"
before="$(sha256sum "$DATA/config/kdd1401.ini")"
rm "$DATA/config/config.ini"
"$ROOT/usr/bin/kddprint-recognize" "李四 13900002222" >/dev/null
[ "$(sha256sum "$DATA/config/kdd1401.ini")" = "$before" ] || fail "a changed file was replaced"
[ -f "$DATA/config/config.ini" ] || fail "a missing file was not laid out again"

# --data-dir overrides the user's folder.
"$ROOT/usr/bin/kddprint-recognize" --data-dir "$WORK/other" "王五 13700003333" >/dev/null
[ -f "$WORK/other/Data/EPData.ini" ] || fail "--data-dir folder not laid out"
echo "package test passed"
