#!/usr/bin/env bash
# zarvel-cli killed outright (SIGKILL, which nothing can catch) at 20 moments
# spread over a conversion of a 100 MB program: after each, the program is
# byte for byte the original or the correct conversion, and one more run
# leaves nothing beside it but the program. Then, under strace, the rename
# over the program is followed by a flush of its folder.
set -euo pipefail
cmake --preset dev >/dev/null
cmake --build --preset dev --target zarvel-gen-nc zarvel-cli >/dev/null
bin=$PWD/build/dev/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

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
