#!/usr/bin/env bash
# An independent judge of the lift check: LinuxCNC's interpreter (rs274)
# runs generated programs in our users' format and their default
# conversions (tests/judge/rs274_judge.py). A move across or a stop lower
# than in the original, or a line of the conversion that rs274 refuses where
# it ran the original, fails the step; the programs that failed are kept in
# build/dev/judge-failure.
#   ZARVEL_JUDGE_PROGRAMS  how many programs (400 by default)
#   ZARVEL_JUDGE_SEED      the generator's seed (1 by default)
set -euo pipefail
command -v rs274 >/dev/null || {
  echo "rs274 is missing: bash scripts/install-deps installs linuxcnc-uspace" >&2
  exit 1
}
cmake --preset dev >/dev/null
cmake --build --preset dev --target zarvel-cli >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! python3 tests/judge/rs274_judge.py build/dev/bin/zarvel-cli "$work" \
  --programs "${ZARVEL_JUDGE_PROGRAMS:-400}" --seed "${ZARVEL_JUDGE_SEED:-1}"; then
  rm -rf build/dev/judge-failure
  cp -r "$work" build/dev/judge-failure
  echo "rs274 found conversions that do more at depth than their originals:" \
    "build/dev/judge-failure" >&2
  exit 1
fi
