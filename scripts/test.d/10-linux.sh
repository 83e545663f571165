#!/usr/bin/env bash
# Linux build and the GoogleTest suites.
set -euo pipefail
cmake --preset dev
cmake --build --preset dev
ctest --preset dev -j2

# Only the *Avx2 functions, which run where the processor has AVX2, may hold
# AVX instructions: no other function of the programs (which optimising
# across files could have made of them) may need it.
if [ "$(uname -m)" = x86_64 ]; then
  for program in zarvel-cli zarvel; do
    binary=build/dev/bin/$program
    [ -f "$binary" ] || continue
    outside=$(objdump -d --no-show-raw-insn -C "$binary" |
      awk '/^[0-9a-f]+ <.*>:$/ { fn = $0 }
           $2 ~ /^v[a-z]/ && $2 !~ /^ver[rw]$/ && fn !~ /Avx2\(/ && !(fn in seen) { seen[fn] = 1; print fn }')
    if [ -n "$outside" ]; then
      echo "10-linux: $program has AVX instructions outside the *Avx2 functions:" >&2
      echo "$outside" >&2
      exit 1
    fi
    echo "10-linux: $program holds AVX instructions only in its *Avx2 functions"
  done
fi
