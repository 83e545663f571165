#!/usr/bin/env bash
# Makes the 64-bit Wine prefix the Windows tests run in, once; later runs
# find it ready.
#   bash tests/wine/make-wine-prefix.sh PREFIX
# Chinese text needs a font that has it: every dialog font is drawn with
# WenQuanYi Micro Hei, whose glyphs are right at 9 points (set-wine-look.sh
# sets another font or DPI). Windows that are not managed close without the
# 2 s wait for a window manager that is not there.
set -euo pipefail
prefix=$1
ready=$prefix/.zarvel-ready
[ -e "$ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
"$wine" wineboot -i >/dev/null 2>&1
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/set-wine-look.sh" "WenQuanYi Micro Hei" 96
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
  echo '"Managed"="N"'
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}"
wineserver -w
touch "$ready"
