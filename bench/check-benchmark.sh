#!/usr/bin/env bash
# `zarvel-cli --check` against the I/O floor (two copies of the program made
# with cp and flushed), side by side in one run: rounds interleaved, a pause
# before each command, medians of the wall time and of the CPU time
# (user + system), and zarvel-cli's peak RSS. Each further CLI given is timed
# the same way (to set two builds side by side).
#
# Usage: bench/check-benchmark.sh PROGRAM [--rounds N] [--pause S] CLI...
# Target: --check at most 1.0x the floor's wall time, peak RSS at most 16 MB.
set -euo pipefail

program=$1
shift
rounds=9
pause=3
clis=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --pause) pause=$2; shift 2 ;;
    *) clis+=("$(realpath "$1")"); shift ;;
  esac
done
[ ${#clis[@]} -gt 0 ] || { echo "usage: $0 PROGRAM [--rounds N] [--pause S] CLI..." >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# One timed command: "wall cpu rss" (seconds, seconds, kB).
timed() {
  sleep "$pause"
  /usr/bin/time -f "%e %U %S %M" -o "$dir/time.txt" "$@" >/dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$dir/time.txt"
}

floor() {
  rm -f "$dir"/copy?.nc
  sync
  timed bash -c 'cp "$1" "$2/copy1.nc" && cp "$1" "$2/copy2.nc" && sync "$2/copy1.nc" "$2/copy2.nc"' \
    floor "$program" "$dir"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cat "$program" >/dev/null  # cached, as for every round after it
: >"$dir/floor.txt"
for cli in "${clis[@]}"; do : >"$dir/$(basename "$(dirname "$cli")").txt"; done
for ((r = 1; r <= rounds; r++)); do
  floor >>"$dir/floor.txt"
  for cli in "${clis[@]}"; do
    timed "$cli" --check "$program" >>"$dir/$(basename "$(dirname "$cli")").txt"
  done
done

report() { # name file
  local wall cpu rss
  wall=$(cut -d' ' -f1 "$2" | median)
  cpu=$(cut -d' ' -f2 "$2" | median)
  rss=$(cut -d' ' -f3 "$2" | median)
  printf '%-28s wall %6.3f s  cpu %5.2f s  rss %6d kB' "$1" "$wall" "$cpu" "$rss"
  if [ -n "${3:-}" ]; then
    awk -v w="$wall" -v f="$3" 'BEGIN { printf "  %.2fx the floor", w / f }'
  fi
  echo
}
floor_wall=$(cut -d' ' -f1 "$dir/floor.txt" | median)
echo "$rounds rounds, ${pause} s pause before each command, medians"
report "cp twice + sync (floor)" "$dir/floor.txt"
for cli in "${clis[@]}"; do
  report "--check ($(basename "$(dirname "$cli")"))" "$dir/$(basename "$(dirname "$cli")").txt" "$floor_wall"
done
