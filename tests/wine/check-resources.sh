#!/usr/bin/env bash
# Reads the resources back out of a built Zarvel.exe and compares them with
# zarvel-resources.expected.rc: dialogs 100 and 102 control by control, the
# icon group 128, string 101, the version record and the manifest.
#
#   bash tests/wine/check-resources.sh build/win32/bin/Zarvel.exe
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)

# windres writes non-ASCII text as \xNNNN escapes: turn them back into UTF-8.
# The icon images are pixels: only their list in the icon group is compared,
# without the byte counts, which change with every redrawn icon.
i686-w64-mingw32-windres -i "$exe" -O rc -c 65001 |
  perl -CO -pe 's/\\x([0-9a-fA-F]{4})/chr(hex($1))/ge' |
  perl -ne '
    if (m{RT_ICON \*/}) { $pixels = 1; print; next }
    if ($pixels) { if (/^END/) { $pixels = 0; print "  (pixels)\nEND\n" } next }
    s/, 0x[0-9a-fA-F]+L, (\d+)(,?\s*\/\* Element)/, $1$2/;
    print' >"${TMPDIR:-/tmp}/zarvel-resources.$$.rc"
trap 'rm -f "${TMPDIR:-/tmp}/zarvel-resources.$$.rc"' EXIT
if diff -u "$here/zarvel-resources.expected.rc" "${TMPDIR:-/tmp}/zarvel-resources.$$.rc"; then
  echo "resources of $exe: as expected"
else
  echo "resources of $exe differ from tests/wine/zarvel-resources.expected.rc" >&2
  exit 1
fi
