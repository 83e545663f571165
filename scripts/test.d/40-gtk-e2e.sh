#!/usr/bin/env bash
# The Linux dialog under a private virtual display (Xvfb + openbox): the
# in-process wxWidgets tests, then the installed zarvel driven through its
# real window: browse through the GTK file chooser, About box, convert, the
# message boxes and the keyboard, checked against the file on disk; a file
# named on the command line and files dropped on the window.
#
#   ZARVEL_BUILD_DIR   build folder to use (default build/dev)
#   ZARVEL_SCREENSHOT  also save the dialog after the browse to this PNG
#                      (docs/zarvel-linux.png is made this way)
# When the run fails, the whole screen and the zarvel log are kept in
# $build/e2e-failure (the failure report names them).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
build=${ZARVEL_BUILD_DIR:-build/dev}

[ -f "$build/CMakeCache.txt" ] || cmake --preset dev
cmake --build "$build" --target zarvel zarvel_gtk_tests zarvel-cli

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/zarvel share/applications/zarvel.desktop share/mime/packages/zarvel.xml \
  share/icons/hicolor/48x48/apps/zarvel.png share/icons/hicolor/256x256/apps/zarvel.png; do
  [ -f "$prefix/$file" ] || { echo "cmake --install left out $file" >&2; exit 1; }
done
desktop-file-validate "$prefix/share/applications/zarvel.desktop"
# *.nc files are NC programs, which zarvel opens, once the MIME type is known.
update-mime-database "$prefix/share/mime" >/dev/null 2>&1
# By its content, a NetCDF file named *.nc is NetCDF's (application/x-netcdf),
# and NC programs are ours, GBK comments, a start without "%" and PART.NC too.
mime=$(mktemp -d)
cp tests/data/part.nc "$mime/part.nc"
cp tests/data/part.nc "$mime/PART.NC"
printf 'O0001\r\nG90G54G00X0.Y0.\r\nG00Z50.\r\nZ2.\r\n' >"$mime/no-percent.nc"
printf 'CDF\001\000\000\000\000\000\000\000\n\000\000\000\001\000\000\000\004time' >"$mime/climate.nc"
type=$(cd "$mime" && XDG_DATA_DIRS="$prefix/share:/usr/share" /usr/bin/python3 -c '
from gi.repository import Gio
by_name = [Gio.content_type_guess(name, None)[0] for name in ("part.nc", "PART.NC")]
by_content = [Gio.File.new_for_path(name).query_info("standard::content-type", 0, None)
              .get_content_type() for name in ("part.nc", "PART.NC", "no-percent.nc", "climate.nc")]
print(" ".join(by_name + by_content))')
rm -rf "$mime"
expected="text/x-nc-program text/x-nc-program text/x-nc-program text/x-nc-program text/x-nc-program application/x-netcdf"
[ "$type" = "$expected" ] || { echo "the MIME types: $type, not $expected" >&2; exit 1; }
grep -qx 'MimeType=text/x-nc-program;' "$prefix/share/applications/zarvel.desktop"
grep -qx 'Exec=zarvel %f' "$prefix/share/applications/zarvel.desktop"

# Options are answered on the terminal, without a display and without
# opening the dialog.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$prefix/bin/zarvel" --help)
grep -q '^Usage: zarvel \[OPTION\]\.\.\. \[FILE\]$' <<<"$help" || { echo "zarvel --help: $help" >&2; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/zarvel" -V | grep -qx "zarvel (Zarvel) [0-9.]*" ||
  { echo "zarvel -V says no version" >&2; exit 1; }
status=0
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$prefix/bin/zarvel" --bogus 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "zarvel --bogus exits $status, not 2" >&2; exit 1; }

shot=()
[ -n "${ZARVEL_SCREENSHOT:-}" ] && shot=(--screenshot "$(realpath -m "$ZARVEL_SCREENSHOT")")
# The dialog in-process under each locale and scale it must fit its texts in:
# the program's own texts are the same in all of them, the font and what
# GTK and wxWidgets translate are not.
for locale in C en_US.UTF-8 zh_CN.UTF-8; do
  for scale in 1 2; do
    echo "--- zarvel_gtk_tests, LANG=$locale GDK_SCALE=$scale"
    LANG=$locale LC_ALL=$locale GDK_SCALE=$scale \
      app/wx/tests/with_x_session.sh "$build/bin/zarvel_gtk_tests" --gtest_brief=1
  done
done
# The installed program as our users mostly run it: under zh_CN.
rm -rf "$build/e2e-failure"
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 app/wx/tests/with_x_session.sh /usr/bin/python3 \
  app/wx/tests/e2e_drive.py --zarvel "$prefix/bin/zarvel" --cli "$build/bin/zarvel-cli" \
  --sample tests/data/part.nc --failure-dir "$(realpath -m "$build/e2e-failure")" "${shot[@]}"
