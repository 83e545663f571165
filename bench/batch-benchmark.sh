#!/usr/bin/env bash
# A batch of programs in one folder: zarvel-cli d/*.nc on copies of the
# sample program, 100 of them and then 10,000. Shops keep thousands of
# programs in one folder; a run never lists the programs' folder (what a
# killed run left is found through the runners' ledgers), so each program
# costs the same in a folder of 10,000 as in one of 100.
#
# Target: the time per program at 10,000 at most 1.25x the time at 100
# (medians of --rounds rounds). Exits 1 when missed. The folders are on a
# memory file system where there is one (/dev/shm), so that the flushes of
# the disk do not drown what is measured.
#   bash bench/batch-benchmark.sh [--build DIR] [--rounds N] [--sizes "100 10000"]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/dev"
rounds=3
sizes="100 10000"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) echo "usage: bench/batch-benchmark.sh [--build DIR] [--rounds N] [--sizes LIST]" >&2; exit 2 ;;
  esac
done
[ -x "$build/bin/zarvel-cli" ] || cmake --build "$build" --target zarvel-cli
cli=$build/bin/zarvel-cli
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/zarvel-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state
sample=$top/tests/data/part.nc

now_ns() { date +%s%N; }
declare -A per
for n in $sizes; do
  times=()
  for round in $(seq "$rounds"); do
    rm -rf "$work/d"
    mkdir "$work/d"
    python3 -c 'import shutil, sys
for i in range(int(sys.argv[3])): shutil.copyfile(sys.argv[1], "%s/p%05d.nc" % (sys.argv[2], i))' \
      "$sample" "$work/d" "$n"
    start=$(now_ns)
    "$cli" "$work"/d/*.nc >/dev/null
    times+=($(( ($(now_ns) - start) / n )))
  done
  per[$n]=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (rounds + 1) / 2 ))p")
  echo "$n programs: $(awk -v ns="${per[$n]}" 'BEGIN { printf "%.3f", ns / 1e6 }') ms per program (median of $rounds)"
done
first=${sizes%% *}
last=${sizes##* }
ratio=$(awk -v a="${per[$first]}" -v b="${per[$last]}" 'BEGIN { printf "%.2f", b / a }')
echo "per program at $last / at $first: ${ratio}x (target at most 1.25x)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.25) }'
