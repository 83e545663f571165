#!/usr/bin/env bash
# zarvel-cli under valgrind's memcheck on a few programs, through success and
# failure paths: no memory error, no leak, and no file descriptor of its own
# left open at exit. What it writes must equal what the plain binary writes.
set -euo pipefail
# ZARVEL_CLI names a zarvel-cli already built; by default the dev preset's.
cli=${ZARVEL_CLI:-}
if [ -z "$cli" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target zarvel-cli
  cli=$PWD/build/dev/bin/zarvel-cli
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=(tests/data/part.nc tests/data/corpus/{lifts,tool_comment_gbk,zero_bytes,ff_bytes,lf_only,long_safe_height_261}.nc)
mkdir "$work/plain" "$work/checked"
cp "${programs[@]}" "$work/plain/"
cp "${programs[@]}" "$work/checked/"
: >"$work/checked/empty.nc"
cp "$work/checked/empty.nc" "$work/plain/"

# run NAME EXPECTED-STATUS ARGS...: memcheck errors exit with 99, so they
# cannot pass for the 1 that zarvel-cli gives for a file it could not do.
run() {
  local name=$1 expected=$2 status=0
  shift 2
  valgrind --quiet --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --error-exitcode=99 --track-fds=yes --log-file="$work/$name.log" \
    --suppressions="$PWD/tests/valgrind.supp" \
    "$cli" "$@" >"$work/$name.out" 2>&1 || status=$?
  if [ "$status" != "$expected" ]; then
    cat "$work/$name.log" "$work/$name.out"
    echo "valgrind run '$name': exit status $status, expected $expected" >&2
    exit 1
  fi
  # Every descriptor open at exit must be one the process was started with.
  if ! awk '/Open file descriptor [0-9]+:/ { fd = $0; getline;
            if ($0 !~ /inherited from parent/) { print fd; left = 1 } }
            END { exit left }' "$work/$name.log"; then
    cat "$work/$name.log"
    echo "valgrind run '$name' left a file descriptor open" >&2
    exit 1
  fi
  echo "valgrind run '$name': clean"
}

( cd "$work/plain" && "$cli" ./*.nc >/dev/null 2>&1 ) || true
# A name that leads to no file takes the failure path.
run convert 1 "$work"/checked/*.nc "$work/checked/missing.nc"
for f in "$work"/plain/*.nc; do
  cmp "$f" "$work/checked/$(basename "$f")"
done
! cmp -s tests/data/part.nc "$work/checked/part.nc"  # it was converted
run dry-run-json 0 --dry-run --json "$work"/checked/part.nc "$work"/checked/lifts.nc
# It was converted above, so it looks converted already: --again.
run keep 0 --again --keep-temp --keep-tool-param "$work"/checked/tool_comment_gbk.nc
test -f "$work/checked/tool_comment_gbk.nc.temp"
# The checks, the diff and a backup read the programs in passes of their own.
cp tests/data/part.nc tests/data/corpus/lifts.nc "$work/"
run check-diff 0 --diff "$work/part.nc" "$work/lifts.nc"
run picture 0 --check --picture="$work/part.png" "$work/part.nc"
test -s "$work/part.png"
run refuse-risky-backup 0 --refuse-risky --backup --json "$work/part.nc"
cmp tests/data/part.nc "$work/part.nc.bak"
run missing-and-folder 1 "$work/checked/missing.nc" "$work/checked" --json
run usage 2 --no-such-option
