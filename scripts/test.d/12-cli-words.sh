#!/usr/bin/env bash
# zarvel-cli in the user's language:
#  - po/zarvel-cli.pot holds every text of app/cli and words/ (scripts/update-po is not
#    forgotten) and each po/*.po translates all of them, none fuzzy;
#  - under C its own lines are English (the dialog's Chinese labels stay);
#  - under zh_CN.UTF-8 every line it writes of its own is Chinese, none is
#    an English text of the catalogue, and file-error causes are the C
#    library's Chinese ones;
#  - the locale changes no byte of a converted program and no --json field.
# ZARVEL_CLI names a zarvel-cli already built; by default the dev preset's.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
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

echo "--- the catalogues"
xgettext --language=C++ --from-code=UTF-8 --keyword=Words --keyword=WordsWith --keyword=WordsForCount:1,2 --keyword=N_ \
  --no-location --omit-header --sort-output --no-wrap -o "$work/now.pot" app/cli/*.cpp app/cli/*.h words/*.cpp words/*.h
msgids() { msgcat --no-location --sort-output --no-wrap "$1" | sed -n '/^msgid /,/^msgstr/p' | grep -v '^msgstr'; }
if ! diff <(msgids "$work/now.pot") <(msgids po/zarvel-cli.pot | sed '1d') >"$work/pot.diff"; then
  fail "po/zarvel-cli.pot is not up to date; run bash scripts/update-po"
  cat "$work/pot.diff" >&2
fi
for po in po/*.po; do
  stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1)
  echo "$po: $stats"
  grep -qE 'untranslated|fuzzy' <<<"$stats" && fail "$po has untranslated or fuzzy entries"
  msgcmp "$po" po/zarvel-cli.pot 2>"$work/msgcmp" || { fail "$po lacks texts of the .pot"; cat "$work/msgcmp" >&2; }
done

# What zarvel-cli says in the scenarios below, under one locale, into $1.
speak() {
  local out=$1 locale=$2 dir=$work/$2
  mkdir -p "$dir"
  cp tests/data/part.nc "$dir/part.nc"
  cp tests/data/part.nc "$dir/risky.nc"
  printf 'X0.\r\nG01Z-2.F300\r\nG00Z50.\r\nZ2.\r\nG00X60.Y5.\r\n' >>"$dir/risky.nc"
  : >"$dir/empty.nc"
  (
    cd "$dir"
    export LC_ALL=$locale LANGUAGE=
    run() { "$cli" "$@" 2>&1 || true; }
    run --check part.nc
    run --check risky.nc
    run --backup part.nc
    run --refuse-risky risky.nc
    run empty.nc
    run --risky=keep --risky=remove part.nc
    run --ke part.nc
    run missing.nc
    run --bogus
    run --diff --json part.nc
    run --backup=a/b part.nc
    run
    run --help
    run --version
  ) >"$out"
}
speak "$work/c.txt" C
speak "$work/zh.txt" zh_CN.UTF-8

echo "--- under C"
for line in '  checks: plain 2' \
  '  backup: part.nc.bak' \
  'zarvel-cli: risky.nc: 1 lift of 3 is risky to remove; not converted (--risky=refuse)' \
  'zarvel-cli: risky.nc: line 29: subprogram (a subprogram, macro, return or jump starts from a height that cannot be told)' \
  '    line 29: subprogram (a subprogram, macro, return or jump starts from a height that cannot be told)' \
  '  would keep 1 risky lift:' \
  '  the file is empty: nothing to convert' \
  'zarvel-cli: --risky=keep cannot be combined with --risky=remove' \
  "zarvel-cli: option '--ke' is ambiguous; possibilities: '--keep-tool-param' '--keep-temp'" \
  'zarvel-cli: missing.nc: No such file or directory' \
  "zarvel-cli: unrecognised option '--bogus'" \
  'zarvel-cli: --diff cannot be combined with --json' \
  'zarvel-cli: no FILE given' \
  'Usage: zarvel-cli [OPTION]... FILE...' \
  '  安全高度： 50.' \
  "zarvel-cli (Zarvel) $(sed -n 's/^project(Zarvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"; do
  grep -qxF -- "$line" "$work/c.txt" || fail "under C, no line '$line'"
done

# Each line is English but for the dialog's labels and messages (and the
# tool-parameter text of part.nc): one language per line.
cjk='[\x{3000}-\x{303f}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]'
LC_ALL=C.UTF-8 grep -P "$cjk" "$work/c.txt" |
  grep -vE '^  (刀具参数：|安全高度：|抬刀次数:|文件.*已转换|此文件没有|有风险的抬刀均已保留|打开文件失败!)' \
    >"$work/not-english" && fail "under C, lines that are not English:" && cat "$work/not-english" >&2

echo "--- under zh_CN.UTF-8"
for line in '  抬刀检查： 无风险 2' \
  '  备份： part.nc.bak' \
  'zarvel-cli: risky.nc: 3 处抬刀中有 1 处删除有风险；未转换（--risky=refuse）' \
  '    第 29 行：子程序或跳转（子程序、宏、返回或跳转从无法确定的高度开始）' \
  '  文件为空：没有可转换的内容' \
  '  --backup[=后缀]     把每个原程序保留为 文件.bak（或 文件+后缀）；' \
  'zarvel-cli: missing.nc: 没有那个文件或目录' \
  '用法：zarvel-cli [选项]... 文件...' \
  '  安全高度： 50.'; do
  grep -qxF -- "$line" "$work/zh.txt" || fail "under zh_CN.UTF-8, no line '$line'"
done
# Each line is Chinese but for names and commands: the programs' names, the
# example and the first line of --version.
LC_ALL=C.UTF-8 grep -vP "$cjk" "$work/zh.txt" |
  grep -vxE '(part|risky|missing|empty)\.nc|  zarvel-cli --risky=refuse --backup part\.nc|zarvel-cli \(Zarvel\) [0-9.]+|' \
    >"$work/not-chinese" && fail "under zh_CN.UTF-8, lines that are not Chinese:" && cat "$work/not-chinese" >&2
# No English text of the catalogue is left in it (each of its lines of ten
# characters or more).
msgids po/zarvel-cli.pot | sed -n 's/^\(msgid \)\?"\(.*\)"$/\2/p' | sed 's/\\n$//' |
  tr -d '\\' | sed 's/%[0-9$]*s.*//' | awk 'length($0) >= 10' | sort -u >"$work/english"
grep -F -f "$work/english" "$work/zh.txt" >"$work/english-left" &&
  fail "under zh_CN.UTF-8, English of the catalogue:" && cat "$work/english-left" >&2

echo "--- the same bytes under both"
cmp "$work/C/part.nc" "$work/zh_CN.UTF-8/part.nc" || fail "the conversions differ"
cmp "$work/C/part.nc.bak" tests/data/part.nc || fail "the backup is not the original"
# --json's values are the same in every language: a hint, an error of
# ours, of the C library and a refusal among them.
for locale in C zh_CN.UTF-8; do
  mkdir "$work/json-$locale"
  cp tests/data/corpus/tool_comment_gbk.nc "$work/json-$locale/gbk.nc"
  cp "$work/C/risky.nc" "$work/json-$locale/risky.nc"
  printf 'G00Z50.\nZ2.\n' >"$work/json-$locale/lf.nc"
  : >"$work/json-$locale/empty.nc"
  (
    cd "$work/json-$locale"
    export LC_ALL=$locale LANGUAGE=
    "$cli" --json --check gbk.nc lf.nc empty.nc missing.nc risky.nc || true
    "$cli" --json --refuse-risky risky.nc || true
  ) >"$work/json-$locale.txt" 2>/dev/null
done
grep -q '"hint":"no lift found' "$work/json-C.txt" || fail "--json gives no hint"
grep -q '"error":"missing.nc: No such file' "$work/json-C.txt" || fail "--json gives no error"
cmp "$work/json-C.txt" "$work/json-zh_CN.UTF-8.txt" || {
  fail "--json differs between C and zh_CN.UTF-8"
  diff "$work/json-C.txt" "$work/json-zh_CN.UTF-8.txt" >&2
}

[ "$failures" -eq 0 ] || exit 1
echo "zarvel-cli speaks English under C and Chinese under zh_CN.UTF-8"
