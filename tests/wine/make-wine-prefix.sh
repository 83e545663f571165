#!/usr/bin/env bash
# Makes the 64-bit Wine prefix the Windows tests run in, once; later runs
# find it ready and only set its registry values again.
#   bash tests/wine/make-wine-prefix.sh PREFIX
# Chinese text needs a font that has it: every dialog font is drawn with
# WenQuanYi Micro Hei, whose glyphs are right at 9 points (set-wine-look.sh
# sets another font or DPI). Windows that are not managed close without the
# 2 s wait for a window manager that is not there. Text files open in
# Notepad, as on every Windows (Wine's own prefix has no .txt entry).
set -euo pipefail
prefix=$1
ready=$prefix/.zarvel-ready
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -e "$ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  "$wine" wineboot -i >/dev/null 2>&1
  bash "$here/set-wine-look.sh" "WenQuanYi Micro Hei" 96
  touch "$ready"
fi
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
  echo '"Managed"="N"'
  echo
  echo '[HKEY_CLASSES_ROOT\.txt]'
  echo '@="txtfile"'
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}"
wineserver -w
