#!/usr/bin/env bash
# The whole-run benchmark: a generated NC program of about 180 MB (CR LF, a
# GBK tool comment, over a million lifts) is converted by zarvel-cli, side by
# side with the I/O floor, two copies of the same file made with cp, in the
# same run. Several rounds with warm caches; the medians are compared.
#
# Targets: the zarvel-cli run takes at most 2x the cp-twice floor, and its
# peak resident memory stays under 1.2x the file size. Exits 1 when a target
# is missed, 2 on a usage error or a wrong result.
#
# --without-fsync is for analysis only: zarvel-cli runs under eatmydata, so
# its flushes to the disk do nothing, which shows what they cost. Its figures
# are not the benchmark's and it judges no target.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/dev"
dir=""
rounds=7
size=180M
seed=1
keep=false
without_fsync=false

usage() {
  cat <<'EOF'
Usage: bench/run-benchmark.sh [--build DIR] [--dir DIR] [--rounds N] [--size BYTES] [--seed N] [--keep]
  --build DIR   build tree with bin/zarvel-cli and bin/zarvel-gen-nc (default build/dev;
                configured with the dev preset and built when missing)
  --dir DIR     where the program and the copies are written (default DIR/bench-run
                in the build tree); it needs about 1 GB
  --rounds N    measured rounds after one warm-up round (default 7)
  --size BYTES  program size for zarvel-gen-nc (default 180M)
  --seed N      generator seed (default 1)
  --keep        keep the generated program and the copies
  --without-fsync  analysis only: run zarvel-cli under eatmydata (no flush to the disk)
EOF
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --dir) dir=$(realpath -m "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=true; shift ;;
    --without-fsync) without_fsync=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "run-benchmark: --rounds wants a positive number" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "run-benchmark: /usr/bin/time is missing (bash scripts/install-deps)" >&2; exit 2; }
runner=()
if $without_fsync; then
  command -v eatmydata >/dev/null || { echo "run-benchmark: eatmydata is missing (bash scripts/install-deps)" >&2; exit 2; }
  runner=(eatmydata)
fi

# --- build ------------------------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$top" && cmake --preset dev -B "$build" >/dev/null)
fi
cmake --build "$build" --target zarvel-cli zarvel-gen-nc >/dev/null
cli="$build/bin/zarvel-cli"
gen="$build/bin/zarvel-gen-nc"

dir=${dir:-$build/bench-run}
mkdir -p "$dir"
program="$dir/program.nc"
cleanup() {
  rm -f "$dir/copy1.nc" "$dir/copy2.nc" "$dir/time.txt" "$dir/cli.txt"
  if ! $keep; then rm -f "$program" "$dir"/run.nc* "$dir/expected.nc"; rmdir "$dir" 2>/dev/null || true; fi
}
trap cleanup EXIT

# --- the program -------------------------------------------------------------
gen_out=$("$gen" --size "$size" --seed "$seed" "$program")
bytes=$(sed -n 's/^bytes=//p' <<<"$gen_out")
lifts=$(sed -n 's/^lifts=//p' <<<"$gen_out")
safe_height=$(sed -n 's/^safe_height=//p' <<<"$gen_out")
tool_line=$(grep -a -m1 '^T0 (' "$program" | wc -c)  # with its CR LF
expected_bytes=$((bytes - 9 * lifts - tool_line))    # a lift keeps 1 of its 10 bytes
# The converted program, made independently: the tool line and its line end
# go, each lift becomes an apostrophe.
SAFE=$safe_height perl -0777 -pe \
  's/T0 \([^)]*\)(?:\r\n|\n|\r)?//; s/G00Z\Q$ENV{SAFE}\E\r\nZ/\x27/g' \
  "$program" >"$dir/expected.nc"

# --- timing helpers ------------------------------------------------------------
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }

median() { # microsecond values -> median in microseconds
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }

floor_round() { # prints the microseconds of cp twice, fresh copies
  rm -f "$dir/copy1.nc" "$dir/copy2.nc"
  sync
  local start end
  start=$(now_us)
  cp "$program" "$dir/copy1.nc"
  cp "$program" "$dir/copy2.nc"
  end=$(now_us)
  rm -f "$dir/copy1.nc" "$dir/copy2.nc"
  echo $((end - start))
}

cli_round() { # prints "microseconds max-rss-kB" of one zarvel-cli run on a fresh copy
  rm -f "$dir"/run.nc*
  cp "$program" "$dir/run.nc"
  sync
  local start end status=0
  start=$(now_us)
  /usr/bin/time -v -o "$dir/time.txt" "${runner[@]}" "$cli" "$dir/run.nc" >"$dir/cli.txt" || status=$?
  end=$(now_us)
  local found size_after rss
  found=$(sed -n 's/^.*抬刀次数: *//p' "$dir/cli.txt")
  size_after=$(stat -c %s "$dir/run.nc")
  if [ "$status" -ne 0 ] || [ "$found" != "$lifts" ] || [ "$size_after" -ne "$expected_bytes" ] ||
    [ -e "$dir/run.nc.temp" ]; then
    echo "run-benchmark: wrong result: exit $status, lifts '$found' (want $lifts)," \
      "size $size_after (want $expected_bytes)" >&2
    cat "$dir/cli.txt" >&2
    exit 2
  fi
  rss=$(sed -n 's/^.*Maximum resident set size (kbytes): *//p' "$dir/time.txt")
  echo "$((end - start)) $rss"
}

# --- rounds ----------------------------------------------------------------------
cat "$program" >/dev/null # warm the cache
floor_round >/dev/null    # one warm-up round of each side
cli_round >/dev/null
if ! cmp -s "$dir/run.nc" "$dir/expected.nc"; then
  echo "run-benchmark: the converted program differs from $dir/expected.nc" >&2
  keep=true
  exit 2
fi
rm -f "$dir/expected.nc"
floor_us=()
cli_us=()
peak_rss_kb=0
for ((r = 1; r <= rounds; r++)); do
  floor_us+=("$(floor_round)")
  read -r us rss < <(cli_round)
  cli_us+=("$us")
  ((rss > peak_rss_kb)) && peak_rss_kb=$rss
  echo "round $r: cp twice $(seconds "${floor_us[-1]}") s, zarvel-cli $(seconds "$us") s"
done

floor_median=$(printf '%s\n' "${floor_us[@]}" | median)
cli_median=$(printf '%s\n' "${cli_us[@]}" | median)
ratio=$(awk -v a="$cli_median" -v b="$floor_median" 'BEGIN { printf "%.2f", a / b }')
memory=$(awk -v kb="$peak_rss_kb" -v n="$bytes" 'BEGIN { printf "%.3f", kb * 1024 / n }')
time_ok=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0) ? "met" : "MISSED" }')
memory_ok=$(awk -v m="$memory" 'BEGIN { print (m < 1.2) ? "met" : "MISSED" }')

echo
echo "program:           $bytes bytes, $lifts lifts (zarvel-gen-nc --size $size --seed $seed)"
echo "rounds:            $rounds, in $dir"
echo "cp twice (floor):  median $(seconds "$floor_median") s"
echo "zarvel-cli:        median $(seconds "$cli_median") s$($without_fsync && echo " (without fsync: analysis only)")"
if $without_fsync; then
  echo "time ratio:        $ratio (without fsync: analysis only, no target)"
else
  echo "time ratio:        $ratio (target <= 2.00: $time_ok)"
fi
echo "peak RSS / size:   $memory ($peak_rss_kb kB; target < 1.20: $memory_ok)"

$without_fsync && exit 0
[ "$time_ok" = met ] && [ "$memory_ok" = met ]
