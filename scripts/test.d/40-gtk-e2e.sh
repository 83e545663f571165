#!/usr/bin/env bash
# The Linux dialog under a private virtual display (Xvfb + openbox): the
# in-process wxWidgets tests, then the installed zarvel driven through its
# real window: browse through the GTK file chooser, About box, convert, the
# message boxes and the keyboard, checked against the file on disk.
#
#   ZARVEL_BUILD_DIR   build folder to use (default build/dev)
#   ZARVEL_SCREENSHOT  also save the dialog after the browse to this PNG
#                      (docs/zarvel-linux.png is made this way)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
build=${ZARVEL_BUILD_DIR:-build/dev}

[ -f "$build/CMakeCache.txt" ] || cmake --preset dev
cmake --build "$build" --target zarvel zarvel_gtk_tests zarvel-cli

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/zarvel share/applications/zarvel.desktop \
  share/icons/hicolor/48x48/apps/zarvel.png share/icons/hicolor/256x256/apps/zarvel.png; do
  [ -f "$prefix/$file" ] || { echo "cmake --install left out $file" >&2; exit 1; }
done
desktop-file-validate "$prefix/share/applications/zarvel.desktop"

# The program's texts must not depend on the locale.
export LANG=C LC_ALL=C
shot=()
[ -n "${ZARVEL_SCREENSHOT:-}" ] && shot=(--screenshot "$(realpath -m "$ZARVEL_SCREENSHOT")")
app/gtk/tests/with_x_session.sh "$build/bin/zarvel_gtk_tests" --gtest_brief=1
app/gtk/tests/with_x_session.sh /usr/bin/python3 app/gtk/tests/e2e_drive.py \
  --zarvel "$prefix/bin/zarvel" --cli "$build/bin/zarvel-cli" --sample samples/part.nc "${shot[@]}"
