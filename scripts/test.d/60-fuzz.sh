#!/usr/bin/env bash
# Fuzzing: random and mutated NC programs through the engine and the
# reference model, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Fails on any difference and on any sanitizer report. The seed programs are
# copied, so the run adds nothing to tests/data/corpus.
#   ZARVEL_FUZZ_SECONDS   how long to run (120 by default)
#   ZARVEL_FUZZ_CORPUS    a folder that keeps the grown corpus between runs
set -euo pipefail
seconds=${ZARVEL_FUZZ_SECONDS:-120}
cmake --preset fuzz
cmake --build --preset fuzz --target zarvel_fuzz_engine

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${ZARVEL_FUZZ_CORPUS:-$work/corpus}
mkdir -p "$corpus"
cp tests/data/corpus/*.nc "$corpus/"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

if ! build/fuzz/bin/zarvel_fuzz_engine -max_total_time="$seconds" -dict=fuzz/nc.dict \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" 2>"$work/log"; then
  tail -n 80 "$work/log"
  echo "fuzzing failed; the input that failed is in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
grep -E '^(#[0-9]+\s+DONE|Done |stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' "$work/log"
