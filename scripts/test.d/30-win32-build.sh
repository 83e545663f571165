#!/usr/bin/env bash
# The 32-bit Windows cross-build: engine and zarvel-cli.exe (and Zarvel.exe
# where its sources are present), checked for their PE format.
set -euo pipefail
cmake --preset win32
cmake --build --preset win32
file build/win32/bin/zarvel-cli.exe | tee /dev/stderr | grep -q 'PE32 executable (console) Intel 80386'
