#!/usr/bin/env bash
# The benchmark's program generator, checked for correctness, not timed: the
# same seed gives the same bytes, and zarvel-cli finds in a small generated
# program the tool comment and exactly the lifts that the generator reports,
# and removes them all.
set -euo pipefail
cmake --preset dev >/dev/null
cmake --build --preset dev --target zarvel-gen-nc zarvel-cli >/dev/null
bin=build/dev/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/zarvel-gen-nc" --size 2M --seed 7 "$work/a.nc" >"$work/gen.txt"
"$bin/zarvel-gen-nc" --size 2M --seed 7 "$work/same.nc" >/dev/null
"$bin/zarvel-gen-nc" --size 2M --seed 8 "$work/other.nc" >/dev/null
cmp "$work/a.nc" "$work/same.nc"
if cmp -s "$work/a.nc" "$work/other.nc"; then
  echo "zarvel-gen-nc: seeds 7 and 8 gave the same program" >&2
  exit 1
fi

bytes=$(sed -n 's/^bytes=//p' "$work/gen.txt")
lifts=$(sed -n 's/^lifts=//p' "$work/gen.txt")
tool_line=$(grep -a -m1 '^T0 (' "$work/a.nc" | wc -c)
expect() { # what, got, wanted
  if [ "$2" != "$3" ]; then
    echo "zarvel-gen-nc: $1 is '$2', expected '$3'" >&2
    exit 1
  fi
}
expect "the file size" "$(stat -c %s "$work/a.nc")" "$bytes"
[ "$bytes" -le 2000000 ] && [ "$bytes" -gt 1990000 ] || expect "the size" "$bytes" "about 2000000"
[ "$lifts" -gt 10000 ] || expect "the lift count" "$lifts" "over 10000"

json=$("$bin/zarvel-cli" --json "$work/a.nc")
expect "zarvel-cli's lift count" "$(sed -n 's/.*"lift_count":\([0-9]*\).*/\1/p' <<<"$json")" "$lifts"
expect "zarvel-cli's tool comment" "$(sed -n 's/.*"tool_param":"\([^"]*\)".*/\1/p' <<<"$json")" \
  "T0 (D6R0.5 平底刀 直径6. 刃长20. 粗加工)"
expect "zarvel-cli's safe height" "$(sed -n 's/.*"safe_height":"\([^"]*\)".*/\1/p' <<<"$json")" "50."
# Each lift keeps one of its ten bytes; the tool line goes with its CR LF.
expect "the converted size" "$(stat -c %s "$work/a.nc")" "$((bytes - 9 * lifts - tool_line))"
again=$("$bin/zarvel-cli" --json --dry-run "$work/a.nc")
expect "the lift count after conversion" \
  "$(sed -n 's/.*"lift_count":\([0-9]*\).*/\1/p' <<<"$again")" 0
echo "zarvel-gen-nc: $bytes bytes, $lifts lifts, found and removed by zarvel-cli"
