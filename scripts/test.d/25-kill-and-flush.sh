#!/usr/bin/env bash
# zarvel-cli killed outright (SIGKILL, which nothing can catch) at 20 moments
# spread over a conversion of a 100 MB program: after each, the program is
# byte for byte the original or the correct conversion, and one more run
# leaves nothing beside it but the program. A program with two names is
# killed during its copy-back (as soon as its modification time changes, and
# a little later): the next run puts the original back, says so, converts
# it, and leaves both names showing the conversion and nothing else. What a
# run killed in a folder renamed since left goes with the first run there. Then,
# under strace, the rename over the program is followed by a flush of its
# folder.
set -euo pipefail
cmake --preset dev >/dev/null
cmake --build --preset dev --target zarvel-gen-nc zarvel-cli >/dev/null
bin=$PWD/build/dev/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
# The runs' ledgers, where a run finds what a killed one left.
export XDG_STATE_HOME=$work/state

"$bin/zarvel-gen-nc" --size 100M --seed 3 "$work/original.nc" >/dev/null
cp "$work/original.nc" "$work/converted.nc"
"$bin/zarvel-cli" "$work/converted.nc" >/dev/null

now_ms() { date +%s%3N; }
cp "$work/original.nc" "$work/run/p.nc"
start=$(now_ms)
"$bin/zarvel-cli" "$work/run/p.nc" >/dev/null
took=$(($(now_ms) - start))
echo "one conversion takes ${took} ms"

failures=0
left_behind=0
for i in $(seq 1 20); do
  cp "$work/original.nc" "$work/run/p.nc"
  delay_ms=$((took * i / 21))
  "$bin/zarvel-cli" "$work/run/p.nc" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' "$delay_ms")" 2>/dev/null || sleep "$((delay_ms / 1000))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s "$work/run/p.nc" "$work/original.nc"; then
    state=original
  elif cmp -s "$work/run/p.nc" "$work/converted.nc"; then
    state=converted
  else
    echo "FAIL: killed after ${delay_ms} ms, the program is neither the original nor the conversion" >&2
    failures=$((failures + 1))
    continue
  fi
  extra=$(($(ls -A "$work/run" | wc -l) - 1))
  left_behind=$((left_behind + extra))
  "$bin/zarvel-cli" "$work/run/p.nc" >/dev/null
  if ! cmp -s "$work/run/p.nc" "$work/converted.nc"; then
    echo "FAIL: the run after the kill at ${delay_ms} ms did not give the conversion" >&2
    failures=$((failures + 1))
  fi
  if [ "$(ls -A "$work/run")" != "p.nc" ]; then
    echo "FAIL: after the kill at ${delay_ms} ms and one more run, left: $(ls -A "$work/run")" >&2
    failures=$((failures + 1))
  fi
  echo "killed after ${delay_ms} ms: ${state}, ${extra} file(s) of the killed run, removed by the next"
done
echo "files left by killed runs: ${left_behind}, all removed by the next run"

# Killed in the moments around the making of a fresh file (its note in the
# ledger is the run's first write; its name comes with linkat after it):
# after one more run, the folder holds what a run that was never stopped
# leaves, and no stray file.
mkdir "$work/fresh" "$work/clean"
head -c 2000000 "$work/original.nc" > "$work/small.nc"
for options in "" "--keep-temp" "--backup"; do
  rm -f "$work/clean/"*
  cp "$work/small.nc" "$work/clean/p.nc"
  "$bin/zarvel-cli" $options "$work/clean/p.nc" >/dev/null
  for point in write:when=1 write:when=2 write:when=3 linkat:when=1 linkat:when=2; do
    rm -f "$work/fresh/"*
    cp "$work/small.nc" "$work/fresh/p.nc"
    (strace -qq -o /dev/null -e trace="${point%%:*}" -e inject="$point":signal=KILL \
      "$bin/zarvel-cli" $options "$work/fresh/p.nc" >/dev/null 2>&1 || true) 2>/dev/null
    "$bin/zarvel-cli" $options "$work/fresh/p.nc" >/dev/null 2>&1 || true
    rm -f "$work/fresh/p.nc.bak.1"  # the second run's own backup, where the first made one
    # A working copy gets its name only once the program is written: a run
    # killed in between leaves none, and the next finds the program
    # converted already and leaves it.
    if [ "$options" = "--keep-temp" ] && cmp -s "$work/fresh/p.nc" "$work/clean/p.nc"; then
      cp "$work/clean/p.nc.temp" "$work/fresh/p.nc.temp" 2>/dev/null || true
    fi
    if [ "$(ls -A "$work/fresh")" != "$(ls -A "$work/clean")" ]; then
      echo "FAIL: killed at $point (${options:-no options}), then one more run: left $(ls -A "$work/fresh" | tr "\n" " ")" >&2
      failures=$((failures + 1))
    fi
  done
done
echo "killed around the making of fresh files: nothing stray after the next run"

# Killed, and its folder renamed before the next run: a run in another
# folder leaves what the killed run made; the first run in the renamed
# folder finds it by the folder it was made in and removes it.
mkdir "$work/away" "$work/elsewhere"
cp "$work/small.nc" "$work/away/p.nc"
cp "$work/small.nc" "$work/elsewhere/q.nc"
(strace -qq -o /dev/null -e trace=write -e inject=write:when=3:signal=KILL \
  "$bin/zarvel-cli" "$work/away/p.nc" >/dev/null 2>&1 || true) 2>/dev/null
mv "$work/away" "$work/away-renamed"
"$bin/zarvel-cli" "$work/elsewhere/q.nc" >/dev/null
left_there=$(ls -A "$work/away-renamed" | grep -c zarvel- || true)
"$bin/zarvel-cli" "$work/away-renamed/p.nc" >/dev/null
if [ "$left_there" -ne 1 ] || [ "$(ls -A "$work/away-renamed")" != "p.nc" ]; then
  echo "FAIL: killed in a folder renamed since: ${left_there} file(s) left, then $(ls -A "$work/away-renamed" | tr "\n" " ")" >&2
  failures=$((failures + 1))
else
  echo "killed in a folder renamed since: its file went with the first run there"
fi

# A program with two names, killed during the copy-back into its own file.
mkdir "$work/names"
for extra_ms in 0 0 0 5 10 20 50; do
  rm -f "$work/names/"*
  cp "$work/original.nc" "$work/names/p.nc"
  ln "$work/names/p.nc" "$work/names/other.nc"
  # Run and watched closely (a shell's stat takes too long): SIGKILL once
  # the program's modification time moved and `extra_ms` more have passed.
  python3 - "$bin/zarvel-cli" "$work/names/p.nc" "$extra_ms" <<'WATCH'
import os, signal, subprocess, sys, time
cli, path, extra = sys.argv[1], sys.argv[2], int(sys.argv[3])
before = os.stat(path).st_mtime_ns
run = subprocess.Popen([cli, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while os.stat(path).st_mtime_ns == before and run.poll() is None:
    pass
time.sleep(extra / 1000)
if run.poll() is None:
    run.send_signal(signal.SIGKILL)
run.wait()
WATCH
  if cmp -s "$work/names/p.nc" "$work/original.nc"; then
    state=original
  elif cmp -s "$work/names/p.nc" "$work/converted.nc"; then
    state=converted
  else
    state="half written, the original kept beside it"
  fi
  said=$("$bin/zarvel-cli" "$work/names/p.nc" 2>&1) || true
  for name in p.nc other.nc; do
    if ! cmp -s "$work/names/$name" "$work/converted.nc"; then
      echo "FAIL: two names, killed ${extra_ms} ms into the copy-back: $name is not the conversion after the next run" >&2
      failures=$((failures + 1))
    fi
  done
  if [ "$(ls -A "$work/names" | tr '\n' ' ')" != "other.nc p.nc " ]; then
    echo "FAIL: two names, killed ${extra_ms} ms into the copy-back: left $(ls -A "$work/names")" >&2
    failures=$((failures + 1))
  fi
  case $state in
    half*)
      if ! grep -q "the original is back" <<<"$said"; then
        echo "FAIL: the run after a half-written copy-back did not say it put the original back: $said" >&2
        failures=$((failures + 1))
      fi
      ;;
  esac
  echo "two names, killed ${extra_ms} ms into the copy-back: ${state}; the next run converted both"
done
# With --backup: the rerun takes the backup the killed run left, which
# holds the original byte for byte, and makes no second one.
rm -f "$work/names/"*
cp "$work/small.nc" "$work/names/p.nc"
ln "$work/names/p.nc" "$work/names/other.nc"
(strace -qq -o /dev/null -e trace=ftruncate -e inject=ftruncate:signal=KILL:when=2 \
  "$bin/zarvel-cli" --backup "$work/names/p.nc" >/dev/null 2>&1 || true) 2>/dev/null
stopped=$(ls -A "$work/names" | grep -c zarvel- || true)
"$bin/zarvel-cli" --backup "$work/names/p.nc" >/dev/null 2>&1 || true
if [ "$stopped" -eq 0 ] || [ "$(ls -A "$work/names" | tr '\n' ' ')" != "other.nc p.nc p.nc.bak " ] ||
  ! cmp -s "$work/names/p.nc.bak" "$work/small.nc"; then
  echo "FAIL: two names, --backup, killed in the copy-back, then one more run: left $(ls -A "$work/names" | tr '\n' ' ')" >&2
  failures=$((failures + 1))
else
  echo "two names, --backup, killed in the copy-back: the next run kept the one backup"
fi
if [ -n "$(ls -A "$XDG_STATE_HOME/zarvel" 2>/dev/null)" ]; then
  echo "FAIL: ledgers left: $(ls -A "$XDG_STATE_HOME/zarvel")" >&2
  failures=$((failures + 1))
fi

# The folder is flushed after the rename that puts the new program in place.
cp "$work/original.nc" "$work/run/p.nc"
strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync,fdatasync -o "$work/trace" \
  "$bin/zarvel-cli" "$work/run/p.nc" >/dev/null
if ! awk -v dir="\"$work/run\"" '
  /rename/ && /"[^"]*\/p\.nc"/ { renamed = 1 }
  renamed && /openat/ && index($0, dir) && /O_DIRECTORY/ { split($0, parts, "= "); fd = parts[2] + 0 }
  renamed && fd && $0 ~ ("fsync\\(" fd "\\)") { flushed = 1 }
  END { exit !flushed }' "$work/trace"; then
  echo "FAIL: no flush of the folder after the rename over the program" >&2
  cat "$work/trace" >&2
  failures=$((failures + 1))
else
  echo "the folder is flushed after the rename over the program"
fi
[ "$failures" -eq 0 ]
