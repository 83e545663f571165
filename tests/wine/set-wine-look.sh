#!/usr/bin/env bash
# Sets the font that draws the Windows dialog fonts and the screen's DPI in
# the Wine prefix $WINEPREFIX, for the programs started after it.
#   bash tests/wine/set-wine-look.sh FONT DPI
# FONT is a font family that fontconfig knows (it must have Chinese); DPI is
# 96 (100 %), 120 or 144 (150 %).
set -euo pipefail
font=$1
dpi=$2
wine=/usr/lib/wine/wine64
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  for dialog_font in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "Microsoft YaHei"; do
    echo "\"$dialog_font\"=\"$font\""
  done
  echo
  echo '[HKEY_CURRENT_USER\Control Panel\Desktop]'
  printf '"LogPixels"=dword:%08x\n' "$dpi"
  echo
  echo '[HKEY_CURRENT_CONFIG\Software\Fonts]'
  printf '"LogPixels"=dword:%08x\n' "$dpi"
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}"
