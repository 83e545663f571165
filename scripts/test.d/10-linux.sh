#!/usr/bin/env bash
# Linux build and the GoogleTest suites.
set -euo pipefail
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j2

# The programs run on any x86-64: no function holds an AVX instruction.
if [ "$(uname -m)" = x86_64 ]; then
  for program in zarvel-cli zarvel; do
    binary=build/dev/bin/$program
    [ -f "$binary" ] || continue
    found=$(objdump -d --no-show-raw-insn -C "$binary" |
      awk '/^[0-9a-f]+ <.*>:$/ { fn = $0 }
           $2 ~ /^v[a-z]/ && $2 !~ /^ver[rw]$/ && !(fn in seen) { seen[fn] = 1; print fn }')
    if [ -n "$found" ]; then
      echo "10-linux: $program has AVX instructions:" >&2
      echo "$found" >&2
      exit 1
    fi
    echo "10-linux: $program holds no AVX instruction"
  done
fi
