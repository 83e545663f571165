#!/usr/bin/env bash
# The packages users install, checked without installing anything into this
# machine's system (a zarvel installed here is never touched):
#  - the .deb of the Linux build (cpack -G DEB): lintian with no error, its
#    files, its dependencies resolved by apt-get's simulation, its man pages
#    (man --warnings), .desktop and AppStream files; then unpacked with
#    dpkg-deb into a temporary folder and its programs run from there:
#    zarvel-cli on a program (in English and in Chinese), and zarvel opening
#    a program in a private X session;
#  - the Windows zip of the win32 build (cpack -G ZIP): Zarvel.exe,
#    zarvel-cli.exe, the README, the LICENSE and the operator guide, texts
#    with CR LF line ends and a UTF-8 byte-order mark.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
fail() { echo "80-packages: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed_before=$(dpkg-query -W -f='${Status} ${Version}' zarvel 2>/dev/null || true)

echo "--- the .deb"
# Made as README says (preset deb); the dev build's zarvel-cli is compared
# with the packaged one below.
cmake --preset deb >/dev/null
cmake --build --preset deb
cmake --preset dev >/dev/null
cmake --build --preset dev --target zarvel-cli
rm -f build/deb/zarvel_*.deb
(cd build/deb && cpack -G DEB >/dev/null)
debs=(build/deb/zarvel_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} .deb files"
deb=$top/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

# lintian: no error; its warnings are shown.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v "running with root privileges" "$work/lintian" | sed 's/^/lintian: /' || true
[ "$status" -eq 0 ] || fail "lintian found errors"
echo "lintian: no error"
# Built and stripped as Debian builds what it ships: hardened, no section
# that dh_strip would remove.
lintian --pedantic -I --tag-display-limit 0 "$deb" >"$work/lintian-all" 2>&1 || true
for tag in hardening-no-fortify-functions hardening-no-relro hardening-no-bindnow \
  binary-has-unneeded-section; do
  grep -qE "^[EWIPX]: zarvel[^ ]*: $tag( |\$)" "$work/lintian-all" &&
    { grep "$tag" "$work/lintian-all" >&2; fail "lintian: $tag"; }
done
echo "lintian --pedantic: hardened, stripped as Debian strips"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/zarvel ./usr/bin/zarvel-cli ./usr/share/applications/zarvel.desktop \
  ./usr/share/mime/packages/zarvel.xml ./usr/share/man/man1/zarvel-cli.1.gz \
  ./usr/share/man/man1/zarvel.1.gz ./usr/share/doc/zarvel/copyright \
  ./usr/share/doc/zarvel/changelog.gz ./usr/share/metainfo/example.zarvel.zarvel.metainfo.xml \
  ./usr/share/locale/zh_CN/LC_MESSAGES/zarvel-cli.mo \
  ./usr/share/icons/hicolor/48x48/apps/zarvel.png ./usr/share/icons/hicolor/256x256/apps/zarvel.png; do
  grep -qx "$file" <<<"$contents" || fail "the .deb lacks $file"
done
for dependency in adwaita-icon-theme fonts-wqy-microhei wx3.2-i18n shared-mime-info libwxgtk3.2-1 libcairo2; do
  dpkg-deb -f "$deb" Depends | grep -q "$dependency" || fail "the .deb does not depend on $dependency"
done
# Every dependency can be had: apt-get's simulation resolves them all
# (it installs nothing).
apt-get -s install "$deb" >"$work/apt-sim" 2>&1 || { cat "$work/apt-sim" >&2; fail "apt-get -s install"; }
grep -qE '^(Inst|Conf) zarvel |zarvel is already the newest version' "$work/apt-sim" ||
  { cat "$work/apt-sim" >&2; fail "apt-get -s would not install zarvel"; }
echo "apt-get -s install resolves its dependencies"

root=$work/root
dpkg-deb -x "$deb" "$root"
# Every library the programs need is found.
for program in zarvel zarvel-cli; do
  ldd "$root/usr/bin/$program" | grep 'not found' && fail "$program needs a library that is missing"
done
[ "$(stat -c %a "$root/usr/share/doc/zarvel/copyright")" = 644 ] || fail "copyright is not 0644"
grep -q '^License: MIT$' "$root/usr/share/doc/zarvel/copyright" || fail "copyright names no licence"
zcat "$root/usr/share/doc/zarvel/changelog.gz" | head -1 | grep -q "^zarvel ($version)" ||
  fail "the changelog does not start with version $version"

# The man pages: no warning, every section a user expects.
for page in zarvel-cli zarvel; do
  file=$root/usr/share/man/man1/$page.1.gz
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$work/man-warnings" >"$work/$page.txt"
  [ ! -s "$work/man-warnings" ] || { cat "$work/man-warnings" >&2; fail "man --warnings $page.1"; }
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES FILES "SEE ALSO")
  for section in "${sections[@]}"; do
    grep -qx "$section" "$work/$page.txt" || fail "$page.1 has no $section"
  done
done
grep -q -- "--keep-tool-param" "$work/zarvel-cli.txt" || fail "zarvel-cli.1 does not describe --keep-tool-param"
echo "man pages zarvel-cli.1 and zarvel.1: no warning, every section"

desktop-file-validate "$root/usr/share/applications/zarvel.desktop"
for key in 'Name\[zh_CN\]' GenericName 'Comment\[zh_CN\]' Keywords; do
  grep -q "^$key=" "$root/usr/share/applications/zarvel.desktop" || fail "zarvel.desktop has no $key"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/example.zarvel.zarvel.metainfo.xml"
# *.nc files are NC programs, once the package's MIME type is known.
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1
mkdir -p "$work/share" && mv "$work/mime" "$work/share/mime"
cp tests/data/part.nc "$work/part.nc"
printf 'CDF\001\000\000\000\000\000\000\000\n\000\000\000\001' >"$work/climate.nc"
type=$(cd "$work" && XDG_DATA_DIRS="$work/share:/usr/share" /usr/bin/python3 -c '
from gi.repository import Gio
print(*[Gio.File.new_for_path(name).query_info("standard::content-type", 0, None)
        .get_content_type() for name in ("part.nc", "climate.nc")])')
[ "$type" = "text/x-nc-program application/x-netcdf" ] || fail "*.nc are $type"
echo "part.nc is text/x-nc-program, a NetCDF file application/x-netcdf"

# zarvel-cli from the package converts as the build's does, and finds its
# Chinese words beside it.
cli=$root/usr/bin/zarvel-cli
"$cli" --version | head -1 | grep -qx "zarvel-cli (Zarvel) $version" || fail "zarvel-cli --version: $("$cli" --version)"
cp tests/data/part.nc "$work/packaged.nc"
cp tests/data/part.nc "$work/built.nc"
"$cli" "$work/packaged.nc" >/dev/null
build/dev/bin/zarvel-cli "$work/built.nc" >/dev/null
cmp "$work/packaged.nc" "$work/built.nc" || fail "the packaged zarvel-cli converted otherwise"
LC_ALL=zh_CN.UTF-8 LANGUAGE= "$cli" --help | head -1 | grep -q '^用法：' || fail "the packaged zarvel-cli speaks no Chinese"
echo "the packaged zarvel-cli converts tests/data/part.nc and speaks Chinese under zh_CN"

# zarvel from the package opens a program named on its command line, a
# Chinese name also under the C locale.
cp tests/data/part.nc "$work/零件.nc"
cat >"$work/open.sh" <<'SCRIPT'
set -euo pipefail
"$1" "$2" &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Zarvel$' | head -1)
for _ in $(seq 100); do [ -f "$2.temp" ] && break; sleep 0.1; done
[ -f "$2.temp" ]
# Esc ends it, once the window has the focus (a real key press: GTK ignores
# keys sent to a window directly).
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool windowactivate --sync "$window" 2>/dev/null && xdotool key Escape || true
  sleep 0.2
done
wait "$pid"
# The working copy that no convert used went with the dialog.
[ ! -e "$2.temp" ]
SCRIPT
LANG=C LC_ALL=C timeout 60 app/wx/tests/with_x_session.sh \
  bash "$work/open.sh" "$root/usr/bin/zarvel" "$work/零件.nc" ||
  fail "the packaged zarvel 零件.nc did not browse it"
echo "the packaged zarvel 零件.nc browses it"

installed_after=$(dpkg-query -W -f='${Status} ${Version}' zarvel 2>/dev/null || true)
[ "$installed_before" = "$installed_after" ] || fail "the installed zarvel changed: $installed_before -> $installed_after"

echo "--- the Windows zip"
cmake --preset win32 >/dev/null
cmake --build --preset win32
rm -f build/win32/Zarvel-*.zip
# The guide's Chinese name needs a UTF-8 locale to go into the zip.
(cd build/win32 && LC_ALL=C.UTF-8 cpack -G ZIP >/dev/null)
zip=build/win32/Zarvel-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
listing=$(LC_ALL=C.UTF-8 unzip -Z1 "$zip" | LC_ALL=C sort)
expected=$(for name in LICENSE.txt README.txt Zarvel.exe zarvel-cli.exe 使用说明.txt; do
  echo "Zarvel-$version-win32/$name"
done | LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"
# Explorer shows the guide's Chinese name only when the zip says it is UTF-8.
python3 -c '
import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    if not entry.filename.isascii() and not entry.flag_bits & 0x800: sys.exit(entry.filename)
' "$zip" || fail "the zip does not mark a Chinese name as UTF-8"
# The texts as every Notepad reads them: a UTF-8 byte-order mark, CR LF at
# the end of every line, and else the bytes of their sources.
windows_text() {  # name in the zip, source
  local text=$work/windows-text
  LC_ALL=C.UTF-8 unzip -p "$zip" "Zarvel-$version-win32/$1" >"$text"
  [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$1 has no byte-order mark"
  [ "$(tr -cd '\n' <"$text" | wc -c)" = "$(grep -c $'\r$' "$text")" ] ||
    fail "$1 has a line that does not end in CR LF"
  iconv -f UTF-8 -t UTF-8 <"$text" >/dev/null || fail "$1 is not UTF-8"
  tail -c +4 "$text" | tr -d '\r' | cmp - "$2" || fail "$1 is not $2"
}
windows_text README.txt res/README-windows.txt
windows_text LICENSE.txt LICENSE
windows_text 使用说明.txt docs/zh_CN/使用说明.md
unzip -p "$zip" "Zarvel-$version-win32/README.txt" | grep -qF '%LOCALAPPDATA%\Zarvel' ||
  fail "README.txt does not say where Zarvel keeps its record"
unzip -p "$zip" "Zarvel-$version-win32/Zarvel.exe" >"$work/Zarvel.exe"
file "$work/Zarvel.exe" | grep -q "PE32 executable (GUI) Intel 80386" || fail "Zarvel.exe: $(file "$work/Zarvel.exe")"
echo "$(basename "$zip"): Zarvel.exe, zarvel-cli.exe, README.txt, LICENSE.txt, 使用说明.txt"
