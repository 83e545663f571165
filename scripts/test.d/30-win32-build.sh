#!/usr/bin/env bash
# The 32-bit Windows cross-build (mingw-w64 i686): zarvel-cli.exe and
# Zarvel.exe, checked for their PE format, for needing no DLL beyond
# Windows' own, and for Zarvel.exe's resources.
# ZARVEL_WIN32_BUILD chooses another build folder (default build/win32).
set -euo pipefail
build=${ZARVEL_WIN32_BUILD:-build/win32}
cmake --preset win32 -B "$build"
cmake --build "$build"

check_pe() {  # file, expected format
  local format
  format=$(file "$1")
  echo "$format"
  grep -q "$2" <<<"$format"
}
check_pe "$build/bin/zarvel-cli.exe" 'PE32 executable (console) Intel 80386'
check_pe "$build/bin/Zarvel.exe" 'PE32 executable (GUI) Intel 80386'

# Statically linked: every DLL they import comes with Windows.
windows_dlls='^(KERNEL32|USER32|GDI32|COMCTL32|COMDLG32|ADVAPI32|SHELL32|msvcrt)\.dll$'
for exe in "$build/bin/zarvel-cli.exe" "$build/bin/Zarvel.exe"; do
  dlls=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
  echo "$(basename "$exe") imports:" $dlls
  if grep -viE "$windows_dlls" <<<"$dlls"; then
    echo "$(basename "$exe") needs a DLL that Windows does not have" >&2
    exit 1
  fi
done

# Built for SSE2: the search and the line scans compare 16 bytes at a time.
sse2=$(i686-w64-mingw32-objdump -d "$build/bin/zarvel-cli.exe" | grep -c 'pcmpeqb' || true)
echo "zarvel-cli.exe: $sse2 SSE2 byte compares"
if [ "$sse2" -lt 10 ]; then
  echo "zarvel-cli.exe is not built for SSE2" >&2
  exit 1
fi

bash tests/wine/check-resources.sh "$build/bin/Zarvel.exe"
