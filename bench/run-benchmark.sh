#!/usr/bin/env bash
# The whole-run benchmark. A generated NC program of about 180 MB (CR LF, a
# GBK tool comment, over a million lifts) is converted by zarvel-cli (the
# default conversion: the lifts are checked, then the plain ones go) side by
# side, rounds interleaved, with:
#   - the I/O floor: two copies of the file made with cp and flushed (sync);
#   - the same conversion by a perl one-liner followed by a sync of its file
#     (perl does not flush; checked to give the same bytes);
#   - zarvel-cli --check alone (reads the program and writes nothing);
#   - zarvel-cli on a program without lifts (only its tool line goes), which
#     is written out in full;
#   - the dialog's convert through the pipeline (zarvel-bench-dialog).
# Then zarvel-cli --no-size-limit on a program of about 1 GB, for its memory.
#
# Targets (medians, pinned to two processors: taskset -c 0,1): zarvel-cli at
# most 1.1x the floor and at least 2.5x faster than perl and its sync;
# --check at most 1.0x the floor; the peak
# RSS of zarvel-cli (text report) at most 16 MB in every run, on both
# programs; the program without lifts no slower than the generated one
# (within 10%). Exits 1 when a target is missed, 2 on a usage error or a
# wrong result. The load average is printed before and after the rounds.
#
# --idle waits 5 s before each timed command, so that each meets the machine
# as a single run after a pause does (caches warm, but the CPU and the
# memory of the process cold).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/dev"
dir=""
rounds=11
size=180M
big=1000M
seed=1
keep=false
idle=false

usage() {
  cat <<'USAGE'
Usage: bench/run-benchmark.sh [--build DIR] [--dir DIR] [--rounds N] [--size BYTES]
                              [--big BYTES | --no-big] [--seed N] [--idle] [--keep]
  --build DIR   build tree with bin/zarvel-cli, bin/zarvel-gen-nc and bin/zarvel-bench-dialog
                (default build/dev; configured with the dev preset and built when missing)
  --dir DIR     where the programs and the copies are written (default DIR/bench-run in the
                build tree); it needs about 2 GB with the 1 GB program
  --rounds N    measured rounds after one warm-up round (default 11)
  --size BYTES  program size for zarvel-gen-nc (default 180M)
  --big BYTES   size of the program for the memory check with --no-size-limit (default 1000M)
  --no-big      leave that check out
  --seed N      generator seed (default 1)
  --idle        wait 5 s before each timed command
  --keep        keep the generated programs
USAGE
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --dir) dir=$(realpath -m "$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --big) big=$2; shift 2 ;;
    --no-big) big=""; shift ;;
    --seed) seed=$2; shift 2 ;;
    --idle) idle=true; shift ;;
    --keep) keep=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "run-benchmark: --rounds wants a positive number" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "run-benchmark: /usr/bin/time is missing (bash scripts/install-deps)" >&2; exit 2; }

# --- build ------------------------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$top" && cmake --preset dev -B "$build" >/dev/null)
fi
cmake --build "$build" --target zarvel-cli zarvel-gen-nc zarvel-bench-dialog >/dev/null
cli="$build/bin/zarvel-cli"
gen="$build/bin/zarvel-gen-nc"
dialog="$build/bin/zarvel-bench-dialog"

dir=${dir:-$build/bench-run}
mkdir -p "$dir"
program="$dir/program.nc"
nolift="$dir/nolift.nc"
cleanup() {
  rm -f "$dir"/copy?.nc "$dir"/run.nc* "$dir"/perl.nc "$dir"/dialog.nc* "$dir/time.txt" "$dir/cli.txt"
  if ! $keep; then
    rm -f "$program" "$nolift" "$dir/expected.nc" "$dir/big.nc"*
    rmdir "$dir" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# --- the programs --------------------------------------------------------------
gen_out=$("$gen" --size "$size" --seed "$seed" "$program")
bytes=$(sed -n 's/^bytes=//p' <<<"$gen_out")
lifts=$(sed -n 's/^lifts=//p' <<<"$gen_out")
safe_height=$(sed -n 's/^safe_height=//p' <<<"$gen_out")
[ "$safe_height" = "50." ] || { echo "run-benchmark: the perl one-liner wants the safe height 50." >&2; exit 2; }
# The converted program, made independently with the perl one-liner.
perl_convert() { perl -0777 -pi -e "s/G00Z50\.\r\nZ/'/g; s/T0 \([^)]*\)\r\n//" "$1"; }
cp "$program" "$dir/expected.nc"
perl_convert "$dir/expected.nc"
# Without lifts: the conversion, with a tool line again, which alone goes
# (it looks converted already, so zarvel-cli is told --again).
{ printf 'T0 (D6)\r\n'; cat "$dir/expected.nc"; } >"$nolift"

# --- timing helpers ------------------------------------------------------------
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
pause() { if $idle; then sleep 5; fi; }

floor_round() { # cp twice, both copies flushed
  rm -f "$dir"/copy?.nc
  sync
  pause
  local start=$(now_us)
  cp "$program" "$dir/copy1.nc"
  cp "$program" "$dir/copy2.nc"
  sync "$dir/copy1.nc" "$dir/copy2.nc"
  echo $(($(now_us) - start))
}

cli_round() { # source, expected, options... -> "microseconds max-rss-kB" of zarvel-cli on a fresh copy
  local source=$1 expected=$2
  shift 2
  rm -f "$dir"/run.nc*
  cp "$source" "$dir/run.nc"
  sync
  pause
  local start=$(now_us) status=0
  /usr/bin/time -f "%M" -o "$dir/time.txt" "$cli" "$@" "$dir/run.nc" >"$dir/cli.txt" || status=$?
  local took=$(($(now_us) - start))
  if [ "$status" -ne 0 ] || ! cmp -s "$dir/run.nc" "$expected" || [ "$(ls "$dir" | grep -c '^run\.nc')" -ne 1 ]; then
    echo "run-benchmark: zarvel-cli on $source: exit $status, or not the expected bytes, or files left" >&2
    cat "$dir/cli.txt" >&2
    exit 2
  fi
  echo "$took $(cat "$dir/time.txt")"
}

perl_round() { # the one-liner and a sync of its file
  rm -f "$dir/perl.nc"
  cp "$program" "$dir/perl.nc"
  sync
  pause
  local start=$(now_us)
  perl_convert "$dir/perl.nc"
  sync "$dir/perl.nc"
  echo $(($(now_us) - start))
}

check_round() { # "microseconds max-rss-kB" of zarvel-cli --check
  pause
  local start=$(now_us) status=0
  /usr/bin/time -f "%M" -o "$dir/time.txt" "$cli" --check "$program" >"$dir/cli.txt" || status=$?
  local took=$(($(now_us) - start))
  if [ "$status" -ne 0 ]; then
    echo "run-benchmark: zarvel-cli --check: exit $status" >&2
    cat "$dir/cli.txt" >&2
    exit 2
  fi
  echo "$took $(cat "$dir/time.txt")"
}

dialog_round() { # the seconds of the dialog's convert, as microseconds
  rm -f "$dir"/dialog.nc*
  cp "$program" "$dir/dialog.nc"
  sync
  local s
  s=$("$dialog" "$dir/dialog.nc")
  cmp -s "$dir/dialog.nc" "$dir/expected.nc" || { echo "run-benchmark: the dialog's convert differs" >&2; exit 2; }
  awk -v s="$s" 'BEGIN { printf "%d\n", s * 1e6 }'
}

# --- rounds ----------------------------------------------------------------------
cat "$program" "$nolift" >/dev/null # warm the cache
floor_round >/dev/null              # one warm-up round of each
cli_round "$program" "$dir/expected.nc" >/dev/null
cli_round "$nolift" "$dir/expected.nc" --again >/dev/null
perl_round >/dev/null
check_round >/dev/null
cmp -s "$dir/perl.nc" "$dir/expected.nc" || { echo "run-benchmark: perl's conversion differs" >&2; exit 2; }
dialog_round >/dev/null
floor_us=() cli_us=() check_us=() nolift_us=() perl_us=() dialog_us=()
peak_rss_kb=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= rounds; r++)); do
  floor_us+=("$(floor_round)")
  read -r us rss < <(cli_round "$program" "$dir/expected.nc")
  cli_us+=("$us")
  ((rss > peak_rss_kb)) && peak_rss_kb=$rss
  read -r us rss < <(cli_round "$nolift" "$dir/expected.nc" --again)
  nolift_us+=("$us")
  ((rss > peak_rss_kb)) && peak_rss_kb=$rss
  read -r us rss < <(check_round)
  check_us+=("$us")
  ((rss > peak_rss_kb)) && peak_rss_kb=$rss
  perl_us+=("$(perl_round)")
  dialog_us+=("$(dialog_round)")
  echo "round $r: cp twice + sync $(seconds "${floor_us[-1]}") s, zarvel-cli $(seconds "${cli_us[-1]}") s," \
    "--check $(seconds "${check_us[-1]}") s, without lifts $(seconds "${nolift_us[-1]}") s," \
    "perl + sync $(seconds "${perl_us[-1]}") s, dialog convert $(seconds "${dialog_us[-1]}") s"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

big_rss_kb=0
if [ -n "$big" ]; then
  "$gen" --size "$big" --seed "$seed" "$dir/big.nc" >/dev/null
  /usr/bin/time -f "%M" -o "$dir/time.txt" "$cli" --no-size-limit "$dir/big.nc" >/dev/null
  big_rss_kb=$(cat "$dir/time.txt")
  big_bytes=$(stat -c %s "$dir/big.nc")
  rm -f "$dir/big.nc"
fi

m() { printf '%s\n' "$@" | median; }
floor_median=$(m "${floor_us[@]}")
cli_median=$(m "${cli_us[@]}")
check_median=$(m "${check_us[@]}")
nolift_median=$(m "${nolift_us[@]}")
perl_median=$(m "${perl_us[@]}")
dialog_median=$(m "${dialog_us[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { ok = (op == "<=") ? v <= t : v >= t; print ok ? "met" : "MISSED" }'; }
floor_ratio=$(ratio "$cli_median" "$floor_median")
perl_ratio=$(ratio "$perl_median" "$cli_median")
check_ratio=$(ratio "$check_median" "$floor_median")
nolift_ratio=$(ratio "$nolift_median" "$cli_median")
results=(
  "$(verdict "$floor_ratio" "<=" 1.1)"
  "$(verdict "$perl_ratio" ">=" 2.5)"
  "$(verdict "$peak_rss_kb" "<=" 16384)"
  "$(verdict "$nolift_ratio" "<=" 1.10)"
  "$(verdict "$check_ratio" "<=" 1.0)"
)
[ -n "$big" ] && results+=("$(verdict "$big_rss_kb" "<=" 16384)")

echo
echo "program:              $bytes bytes, $lifts lifts (zarvel-gen-nc --size $size --seed $seed)"
echo "rounds:               $rounds$($idle && echo ", 5 s idle before each command"), in $dir"
echo "load average:         $load_before before the rounds, $load_after after ($(nproc) cores)"
echo "cp twice + sync:      median $(seconds "$floor_median") s"
echo "zarvel-cli:           median $(seconds "$cli_median") s: $floor_ratio of the floor (target <= 1.10: ${results[0]})"
echo "perl one-liner + sync: median $(seconds "$perl_median") s: $perl_ratio x zarvel-cli (target >= 2.5: ${results[1]})"
echo "zarvel-cli --check:   median $(seconds "$check_median") s: $check_ratio of the floor (target <= 1.00: ${results[4]})"
echo "without lifts:        median $(seconds "$nolift_median") s: $nolift_ratio x the generated program (target <= 1.10: ${results[3]})"
echo "dialog convert:       median $(seconds "$dialog_median") s (browse, then convert)"
echo "peak RSS:             $peak_rss_kb kB (target <= 16384: ${results[2]})"
[ -n "$big" ] && echo "peak RSS, $big_bytes bytes with --no-size-limit: $big_rss_kb kB (target <= 16384: ${results[5]})"
for r in "${results[@]}"; do [ "$r" = met ] || exit 1; done
