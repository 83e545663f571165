#!/usr/bin/env bash
# zarvel-cli.exe under Wine killed outright (SIGKILL, which nothing can
# catch) at 16 moments spread over the conversion of a 100 MB program, the
# replace among them, and a program with two names killed during its
# copy-back: after each kill the program is byte for byte the original or
# the correct conversion (a copy-back may leave it part converted, which
# the next run must see and put right), and the next run gives the
# conversion and leaves nothing of ours beside it.
#   kill-during-replace.sh WINE ZARVEL-CLI.EXE ZARVEL-GEN-NC ZARVEL-CLI WORK
# The Wine prefix and its server come from the caller's environment.
set -euo pipefail
wine=$1 cli_exe=$2 gen=$3 linux_cli=$4 work=$5
run=$work/run
mkdir -p "$run"
windows_path() { echo "Z:${1//\//\\}"; }
cli() { "$wine" "$cli_exe" "$(windows_path "$1")"; }
# Started in the background as a command, not through the function: then
# $! is Wine's own process, which the kill must reach, not a subshell.
cli_in_background() { "$wine" "$cli_exe" "$(windows_path "$1")" >/dev/null 2>&1 & }
now_ms() { date +%s%3N; }
nap_ms() { [ "$1" -eq 0 ] || sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

"$gen" --size 100M --seed 3 "$work/original.nc" >/dev/null
cp "$work/original.nc" "$work/converted.nc"
"$linux_cli" "$work/converted.nc" >/dev/null

# How long a run takes to replace the program (Wine's start and end around
# it take longer): the second of two, the first brings the program into
# the cache.
for _ in 1 2; do
  cp "$work/original.nc" "$run/p.nc"
  touch -r "$run/p.nc" "$work/written-before"
  start=$(now_ms)
  cli_in_background "$run/p.nc"
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! [ "$run/p.nc" -nt "$work/written-before" ]; do :; done
  took=$(($(now_ms) - start))
  wait "$pid"
done
echo "a run under Wine replaces the program after ${took} ms"

# Wine's server lets go of a killed program's files a moment after the
# program is gone, later still on a busy machine: until then they are in
# use, as on Windows while a program is being ended, and a run refuses
# the program without touching it. The next run is tried again while that
# lasts, for up to 10 s.
settle() {  # pid
  wait "$1" 2>/dev/null || true
  sleep 0.3
}
next_run() {  # path; prints the run's output, fails as the run does
  local out tries=0
  while :; do
    if out=$(cli "$1" 2>&1); then
      echo "$out"
      return 0
    fi
    if ! grep -q "in use by another program" <<<"$out" || [ "$tries" -ge 50 ]; then
      echo "$out"
      return 1
    fi
    tries=$((tries + 1))
    sleep 0.2
  done
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A run killed in the instant between making a fresh file and noting it in
# its ledger leaves that file empty and named by no ledger, and no run takes
# a file for its own by its name alone (docs/safety.md). Under Wine that
# instant is a few round trips to Wine's server. Prints the fresh files
# beside the program that are empty and that no ledger names.
unnoted_fresh_files() {
  local file name ledgers=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Zarvel)
  for file in "$run"/p.nc.zarvel-*; do
    [ -f "$file" ] && [ ! -s "$file" ] || continue
    name=$(basename "$file")
    grep -rqaF -- "$name" "${ledgers[@]}" 2>/dev/null || echo "$name"
  done
}

# After a kill (`what`): the program's state, then one more run, then what
# is left. `names` lists what the folder must hold afterwards, besides an
# empty fresh file that the killed run had not noted yet.
after_kill() {  # what, names, whether a part-converted program may be left (yes/no)
  local what=$1 names=$2 mixed_ok=$3 state out unnoted name
  if cmp -s "$run/p.nc" "$work/original.nc"; then
    state=original
  elif cmp -s "$run/p.nc" "$work/converted.nc"; then
    state=converted
  elif [ "$mixed_ok" = yes ]; then
    state=mixed
  else
    fail "$what: the program is neither the original nor the conversion"
    return
  fi
  unnoted=$(unnoted_fresh_files)
  out=$(next_run "$run/p.nc") || fail "$what: the next run failed: $out"
  if [ "$state" = mixed ] && ! grep -q "the original is back" <<<"$out"; then
    fail "$what: the next run did not say it put the original back: $out"
  fi
  cmp -s "$run/p.nc" "$work/converted.nc" || fail "$what ($state): the next run did not convert it"
  for name in $unnoted; do
    if [ -f "$run/$name" ]; then
      echo "killed $what between making $name and noting it: that empty file stays, as no run takes a file by its name"
      rm -f "$run/$name"
    fi
  done
  local left
  left=$(ls -A "$run" | tr '\n' ' ')
  [ "$left" = "$names " ] || fail "$what ($state): left beside the program: $left"
  echo "killed $what: $state, then converted, nothing left"
}

for i in $(seq 1 16); do
  rm -f "$run"/*
  cp "$work/original.nc" "$run/p.nc"
  delay=$((took * i / 15))
  cli_in_background "$run/p.nc"
  pid=$!
  nap_ms "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  settle "$pid"
  after_kill "after ${delay} ms" "p.nc" no
done

# A program with two names is rewritten in its own file: killed as soon as
# its write time changes (the copy-back has begun) and a little later. The
# copy-back itself is over in a few ms, so most of these kills come while
# it is flushed; whatever they leave, the next run must put right.
for late in 0 0 0 10 30; do
  rm -f "$run"/*
  cp "$work/original.nc" "$run/p.nc"
  ln "$run/p.nc" "$run/other.nc"
  touch -r "$run/p.nc" "$work/written-before"
  cli_in_background "$run/p.nc"
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! [ "$run/p.nc" -nt "$work/written-before" ]; do :; done
  nap_ms "$late"
  kill -KILL "$pid" 2>/dev/null || true
  settle "$pid"
  after_kill "two names, ${late} ms into the copy-back" "other.nc p.nc" yes
  [ "$(stat -c %i "$run/p.nc")" = "$(stat -c %i "$run/other.nc")" ] ||
    fail "two names, ${late} ms: the names no longer share the program"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures kill check(s) failed" >&2
  exit 1
fi
echo "every kill left the original or the conversion, and the next run the conversion alone"
