#!/usr/bin/env bash
# The packages users install:
#  - the .deb of the Linux build (cpack -G DEB): its files, then installed on
#    this machine with apt-get, its programs run from /usr/bin (zarvel-cli on a
#    program, its man page, the *.nc MIME type, zarvel opening a program in a
#    private X session), and removed again;
#  - the Windows zip of the win32 build (cpack -G ZIP): Zarvel.exe,
#    zarvel-cli.exe and a UTF-8 README.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
fail() { echo "80-packages: $*" >&2; exit 1; }

echo "--- the .deb"
cmake --preset dev >/dev/null
cmake --build --preset dev
rm -f build/dev/zarvel_*.deb
(cd build/dev && cpack -G DEB >/dev/null)
debs=(build/dev/zarvel_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} .deb files"
deb=$top/${debs[0]}
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/zarvel ./usr/bin/zarvel-cli ./usr/share/applications/zarvel.desktop \
  ./usr/share/mime/packages/zarvel.xml ./usr/share/man/man1/zarvel-cli.1.gz \
  ./usr/share/icons/hicolor/48x48/apps/zarvel.png ./usr/share/icons/hicolor/256x256/apps/zarvel.png; do
  grep -qx "$file" <<<"$contents" || fail "the .deb lacks $file"
done
for dependency in adwaita-icon-theme wx3.2-i18n shared-mime-info libwxgtk3.2-1; do
  dpkg-deb -f "$deb" Depends | grep -q "$dependency" || fail "the .deb does not depend on $dependency"
done

if dpkg-query -W -f='${Status}' zarvel 2>/dev/null | grep -q "install ok installed"; then
  fail "a zarvel package is installed already; remove it first (apt-get remove zarvel)"
fi
work=$(mktemp -d)
removed=no
cleanup() {
  [ "$removed" = yes ] || $sudo_cmd apt-get remove -y zarvel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"

# zarvel-cli from /usr/bin converts as the build's does.
cp samples/part.nc "$work/installed.nc"
cp samples/part.nc "$work/built.nc"
[ "$(command -v zarvel-cli)" = /usr/bin/zarvel-cli ] || fail "zarvel-cli is not /usr/bin/zarvel-cli"
/usr/bin/zarvel-cli --version | grep -qx "zarvel-cli (Zarvel) $(dpkg-deb -f "$deb" Version)" ||
  fail "zarvel-cli --version: $(/usr/bin/zarvel-cli --version)"
/usr/bin/zarvel-cli "$work/installed.nc" >/dev/null
build/dev/bin/zarvel-cli "$work/built.nc" >/dev/null
cmp "$work/installed.nc" "$work/built.nc" || fail "/usr/bin/zarvel-cli converted otherwise"
echo "/usr/bin/zarvel-cli converts samples/part.nc"
man -w zarvel-cli | grep -qx /usr/share/man/man1/zarvel-cli.1.gz || fail "man -w zarvel-cli"
MANPAGER=cat MANWIDTH=80 man zarvel-cli 2>/dev/null | grep -q -- "--keep-tool-param" ||
  fail "the man page does not describe --keep-tool-param"
echo "man zarvel-cli shows the options"
type=$(/usr/bin/python3 -c \
  'import gi; from gi.repository import Gio; print(Gio.content_type_guess("part.nc", None)[0])')
[ "$type" = text/x-nc-program ] || fail "*.nc is $type"
echo "*.nc is text/x-nc-program"

# zarvel from /usr/bin opens a program named on its command line, a
# Chinese name also under the C locale.
cp samples/part.nc "$work/零件.nc"
cat >"$work/open.sh" <<'SCRIPT'
set -euo pipefail
/usr/bin/zarvel "$1" &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Zarvel$' | head -1)
for _ in $(seq 100); do [ -f "$1.temp" ] && break; sleep 0.1; done
[ -f "$1.temp" ]
# Esc ends it, once the window has the focus (a real key press: GTK ignores
# keys sent to a window directly).
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool windowactivate --sync "$window" 2>/dev/null && xdotool key Escape || true
  sleep 0.2
done
wait "$pid"
# The working copy that no convert used went with the dialog.
[ ! -e "$1.temp" ]
SCRIPT
LANG=C LC_ALL=C timeout 60 app/gtk/tests/with_x_session.sh \
  bash "$work/open.sh" "$work/零件.nc" || fail "/usr/bin/zarvel 零件.nc did not browse it"
echo "/usr/bin/zarvel 零件.nc browses it"

$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get remove -y zarvel
removed=yes
for file in /usr/bin/zarvel /usr/bin/zarvel-cli /usr/share/mime/packages/zarvel.xml; do
  [ ! -e "$file" ] || fail "$file is left after apt-get remove"
done
echo "apt-get remove zarvel removed it"

echo "--- the Windows zip"
cmake --preset win32 >/dev/null
cmake --build --preset win32
rm -f build/win32/Zarvel-*.zip
(cd build/win32 && cpack -G ZIP >/dev/null)
version=$(dpkg-deb -f "$deb" Version)
zip=build/win32/Zarvel-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
expected=$(for name in README.txt Zarvel.exe zarvel-cli.exe; do
  echo "Zarvel-$version-win32/$name"
done | LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"
unzip -p "$zip" "Zarvel-$version-win32/README.txt" | iconv -f UTF-8 -t UTF-8 >/dev/null ||
  fail "README.txt is not UTF-8"
unzip -p "$zip" "Zarvel-$version-win32/Zarvel.exe" >"$work/Zarvel.exe"
file "$work/Zarvel.exe" | grep -q "PE32 executable (GUI) Intel 80386" || fail "Zarvel.exe: $(file "$work/Zarvel.exe")"
echo "$(basename "$zip"): Zarvel.exe, zarvel-cli.exe, README.txt"
