#!/usr/bin/env bash
# Where the time of one zarvel-cli run goes: runs it on fresh copies of a
# generated program under strace (which stops only at system calls, a few
# hundred in a run) and splits each run at its file operations:
#   copy      the working copy is made (open of the program .. close of FILE.temp)
#   analyse   browse: the working copy is mapped, analysed and unmapped
#   mark      convert: mapped again, lifts and tool line marked
#   compact   the compacted program is written beside the original
#   fsync     it is flushed to the disk
#   replace   the rename over the original (which frees the old program)
#   finish    unmapping, closing and deleting the working copy
# Prints the median of each phase over the runs. An analysis aid, not a test.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/dev"
runs=5
size=180M
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) echo "Usage: bench/phase-breakdown.sh [--build DIR] [--runs N] [--size BYTES]" >&2; exit 2 ;;
  esac
done
command -v strace >/dev/null || { echo "phase-breakdown: strace is missing (bash scripts/install-deps)" >&2; exit 2; }
cmake --build "$build" --target zarvel-cli zarvel-gen-nc >/dev/null

dir=$(mktemp -d "$build/phases.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$build/bin/zarvel-gen-nc" --size "$size" "$dir/program.nc" >/dev/null
cat "$dir/program.nc" >/dev/null

for ((r = 0; r <= runs; r++)); do # run 0 warms up and is not counted
  rm -f "$dir"/run.nc*
  cp "$dir/program.nc" "$dir/run.nc"
  sync
  strace -ttt -T -o "$dir/trace.txt" \
    -e trace=openat,close,mmap,munmap,fsync,rename,unlink,exit_group \
    "$build/bin/zarvel-cli" "$dir/run.nc" >/dev/null
  ((r == 0)) && continue
  # One line per phase: name and seconds.
  awk '
    /openat\(.*run\.nc", O_RDONLY/ && !start { start = $1 }
    /openat\(.*run\.nc\.temp", O_WRONLY/ { copying = 1 }
    copying && /close\(/ && !copied { copied = $1; copying = 0 }
    /mmap\(.*PROT_READ\|PROT_WRITE, MAP_SHARED/ { if (!map1) map1 = $1; else if (!map2) map2 = $1 }
    /munmap\(/ && map1 && !unmap1 && !map2 { unmap1 = $1 }
    /openat\(.*\.zarvel-/ { beside = $1 }
    /fsync\(/ && beside { fsync_start = $1; d = $NF; gsub(/[<>]/, "", d); fsync_end = $1 + d }
    /rename\(/ { rename_start = $1; d = $NF; gsub(/[<>]/, "", d); rename_end = $1 + d }
    /exit_group\(/ { end = $1 }
    END {
      printf "copy %.6f\n", copied - start
      printf "analyse %.6f\n", unmap1 - map1
      printf "mark %.6f\n", beside - map2
      printf "compact %.6f\n", fsync_start - beside
      printf "fsync %.6f\n", fsync_end - fsync_start
      printf "replace %.6f\n", rename_end - rename_start
      printf "finish %.6f\n", end - rename_end
      printf "total %.6f\n", end - start
    }' "$dir/trace.txt" >"$dir/phases.$r"
done

echo "zarvel-cli on $(stat -c %s "$dir/program.nc") bytes, median of $runs runs (seconds):"
for phase in copy analyse mark compact fsync replace finish total; do
  cat "$dir"/phases.* | awk -v p="$phase" '$1 == p { print $2 }' | sort -n |
    awk -v p="$phase" '{ v[NR] = $1 } END { printf "  %-8s %.3f\n", p, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
done
