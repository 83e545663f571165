#!/usr/bin/env bash
# Draws Zarvel's icon (a tool over a cut line on a steel-blue tile) and writes
# zarvel.png (256 px), zarvel-48.png and zarvel.ico (16, 32 and 48 px).
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#1f5f99' -draw 'roundrectangle 8,8 248,248 36,36' \
  -fill '#e8eef5' -draw 'rectangle 104,40 152,150' \
  -fill '#e8eef5' -draw 'polygon 104,150 152,150 128,190' \
  -stroke '#ffb000' -strokewidth 14 -draw 'line 40,212 216,212' \
  zarvel.png
convert zarvel.png -resize 48x48 zarvel-48.png
convert zarvel.png \( -clone 0 -resize 16x16 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 48x48 \) \
  -delete 0 zarvel.ico
