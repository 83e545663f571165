#!/usr/bin/env bash
# The forms every controller reads, through LinuxCNC's interpreter (rs274,
# from linuxcnc-uspace; scripts/packages-lean.txt): each sample program
# that rs274 reads whole is converted with --form=delete and --form=paren,
# and rs274 must read every line of the result (it stops at the apostrophe
# form's "'"), and the result's toolpath must be the original's without the
# moves of the lifts the conversion removed: the same moves, in the same
# order, to the same ends, but that a move may end higher (a lift plain by
# the tool's height leaves the tool above where the original had it until
# its next move in Z), a rapid may have become a feed (the motion before
# the lift's G00 goes on), and a move may go nowhere (G28's move to its
# intermediate point from where the tool stayed). A program that lacks only its end gets an M2.
# ZARVEL_CLI names a zarvel-cli already built; by default the dev preset's.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
export LC_ALL=C
command -v rs274 >/dev/null || { echo "rs274 is missing: bash scripts/install-deps" >&2; exit 1; }
cli=${ZARVEL_CLI:-}
if [ -z "$cli" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target zarvel-cli >/dev/null
  cli=$top/build/dev/bin/zarvel-cli
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A tool table and the reference positions, for the programs that change
# tools or go home.
printf 'T1 P1 Z0.4 D0.25\nT2 P2 Z0.8 D0.3\n' >"$work/tools.tbl"
printf '5161 0\n5162 0\n5163 7.874016\n5181 0\n5182 0\n5183 7.874016\n' >"$work/rs274.var"

# The moves rs274 makes of a program, one a line; false when it stops.
# rs274 maps its tool table through a file in HOME, which two runs at once
# would cut under each other: this step's runs have a home of their own.
moves() { # program, out
  HOME=$work rs274 -g -t "$work/tools.tbl" -v "$work/rs274.var" "$1" >"$work/rs274.out" 2>&1 || return 1
  grep -aE '^ *[0-9]+ N[^ ]* +(COMMENT\("zarvel line [0-9]+"\)|STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)' \
    "$work/rs274.out" | sed -E 's/^ *[0-9]+ N[^ ]* +//' >"$2"
}

# The program with a comment "(zarvel line N)" on each line that starts
# with a word or a comment (after its N number, which must come first), so
# that its moves can be told by their line.
numbered() {
  awk '{
    marker = "(zarvel line " NR ")"
    if (match($0, /^[Nn][0-9]+/)) print substr($0, 1, RLENGTH) marker substr($0, RLENGTH + 1)
    else if ($0 ~ /^[A-MP-Za-mp-z(]/) print marker $0
    else print
  }' "$1"
}

# The numbered program's moves without those of the lines in `lines` (one
# number a line), and without the markers.
without_lines() { # moves, lines
  awk 'FILENAME == ARGV[1] { drop[$1] = 1; next }
       /^COMMENT\("zarvel line / { line = $0; gsub(/[^0-9]/, "", line); next }
       !(line in drop)' "$2" "$1"
}

# Whether the converted moves are the expected ones, as the top says.
same_toolpath() { # expected, converted
  awk 'function name(m) { return substr(m, 1, index(m, "(") - 1) }
       # Where a move ends: X, Y and Z (an arc in the XY plane).
       function at(m, a) {
         args(m, a)
         return name(m) == "ARC_FEED" ? a[1] " " a[2] " " a[6] : a[1] " " a[2] " " a[3]
       }
       function args(m, a) { m = substr(m, index(m, "(") + 1); sub(/\)$/, "", m); return split(m, a, ", ") }
       FILENAME == ARGV[1] { want[++n] = $0; next }
       { got[++m] = $0 }
       END {
         if (n != m) { printf "%d moves, the original %d\n", m, n; exit 1 }
         for (i = 1; i <= n; ++i) {
           if (want[i] == got[i]) continue
           # A move to where the tool already is moves nothing.
           if (name(got[i]) != "ARC_FEED" && i > 1 && at(got[i]) == at(got[i - 1])) continue
           w = name(want[i]); g = name(got[i])
           ok = (w == g || (w == "STRAIGHT_TRAVERSE" && g == "STRAIGHT_FEED")) && g != "ARC_FEED"
           if (ok && args(want[i], wa) == args(got[i], ga)) {
             for (k = 1; k in wa; ++k) {
               if (wa[k] != ga[k] && !(k == 3 && ga[k] + 0 > wa[k] + 0)) ok = 0
             }
           } else {
             ok = 0
           }
           if (!ok) { printf "move %d: %s, the original %s\n", i, got[i], want[i]; exit 1 }
         }
       }' "$1" "$2"
}

programs=(tests/data/part.nc tests/data/fixtures/*.nc tests/data/corpus/*.nc)
# And programs in our users' format from the lift check's judge: words
# before G00Z on lift lines, cycles, compensation, stops.
python3 - "$work" <<'PYTHON'
import random, sys
sys.path.insert(0, "tests/judge")
from rs274_judge import Program
rng = random.Random(39)
for index in range(150):
    with open("%s/generated-%02d.nc" % (sys.argv[1], index), "wb") as out:
        out.write(Program(rng).build().encode())
PYTHON
programs+=("$work"/generated-*.nc)
compared=0
skipped=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  cp "$program" "$work/original.nc"
  if ! moves "$work/original.nc" "$work/original.moves" &&
    grep -q 'File ended with no percent sign or program end' "$work/rs274.out"; then
    [ -z "$(tail -c 1 "$work/original.nc")" ] || printf '\r\n' >>"$work/original.nc"
    printf 'M2\r\n' >>"$work/original.nc"
    name="$name (with M2)"
  fi
  numbered "$work/original.nc" >"$work/numbered.nc"
  if ! moves "$work/original.nc" "$work/original.moves" ||
    ! moves "$work/numbered.nc" "$work/numbered.moves"; then
    skipped+=("$(basename "$program")")
    continue
  fi
  # The markers change no move.
  if ! diff -q <(grep -v '^COMMENT' "$work/numbered.moves") "$work/original.moves" >/dev/null; then
    fail "$name: numbering its lines changed rs274's moves"
    continue
  fi
  for form in delete paren; do
    cp "$work/original.nc" "$work/converted.nc"
    json=$("$cli" --form="$form" --json "$work/converted.nc")
    # The lines of each removed lift: its G00Z line and its Z line.
    { grep -oE '"line":[0-9]+,"kind":"[a-z-]+","removed":true' <<<"$json" || true; } |
      sed -E 's/"line":([0-9]+).*/\1/' | awk '{ print $1; print $1 + 1 }' >"$work/lines"
    if ! moves "$work/converted.nc" "$work/converted.moves"; then
      fail "$name, --form=$form: rs274 stops: $(grep -av '^ *[0-9]' "$work/rs274.out" | head -2 | tr '\n' ' ')"
      continue
    fi
    without_lines "$work/numbered.moves" "$work/lines" >"$work/expected.moves"
    if ! why=$(same_toolpath "$work/expected.moves" "$work/converted.moves"); then
      fail "$name, --form=$form: the toolpath is not the original's without the lifts' moves: $why"
      continue
    fi
    echo "$name, --form=$form: $(($(wc -l <"$work/lines") / 2)) lifts removed, the original's other $(wc -l <"$work/converted.moves") moves"
    cmp -s "$work/expected.moves" "$work/converted.moves" || echo "  (some end higher or feed where the original went in rapid)"
  done
  compared=$((compared + 1))
done
echo "rs274 read $compared programs; not read whole as they stand (left out): ${skipped[*]:-none}"
[ "$compared" -gt 0 ] || fail "rs274 read none of the programs"
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
