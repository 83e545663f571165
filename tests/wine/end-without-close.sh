#!/usr/bin/env bash
# Zarvel.exe ended without its close box, with 删除临时文件 checked: its
# unconverted working copy goes as closing would have removed it.
#  - SIGTERM: Wine ends a Windows program then without any message to it;
#    the next run of ours removes the working copy, which the ledger names.
#  - the end of the session (wineboot --end-session: WM_QUERYENDSESSION,
#    WM_ENDSESSION): the program removes it itself.
# The program stays as it was in both.
#   end-without-close.sh WINE ZARVEL.EXE ZARVEL-CLI.EXE SAMPLE WORK
# The Wine prefix, its server and the display come from the environment.
set -euo pipefail
wine=$1 zarvel=$2 cli_exe=$3 sample=$4 work=$5
mkdir -p "$work"
windows_path() { echo "Z:${1//\//\\}"; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

start_with() {  # program: Zarvel.exe browses it; its pid goes to $pid
  cp "$sample" "$1"
  "$wine" "$zarvel" "$(windows_path "$1")" >/dev/null 2>&1 &
  pid=$!
  # The working copy is there once it is whole; the browse then fills the
  # dialog's fields (the sleep after), however slow the machine.
  local size
  size=$(stat -c %s "$sample")
  for _ in $(seq 400); do
    [ "$(stat -c %s "$1.temp" 2>/dev/null || echo -1)" = "$size" ] && return 0
    sleep 0.05
  done
  fail "Zarvel.exe made no working copy of $1"
}

start_with "$work/termed.nc"
sleep 1  # the browse is complete once its fields are filled
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
cp "$sample" "$work/next.nc"
"$wine" "$cli_exe" "$(windows_path "$work/next.nc")" >/dev/null
[ ! -e "$work/termed.nc.temp" ] || fail "SIGTERM: the next run left termed.nc.temp"
cmp -s "$work/termed.nc" "$sample" || fail "SIGTERM: termed.nc changed"
echo "SIGTERM: the next run removed the working copy"

start_with "$work/ended.nc"
sleep 1
"$wine" wineboot --end-session >/dev/null 2>&1 || true
for _ in $(seq 200); do [ -e "$work/ended.nc.temp" ] || break; sleep 0.05; done
[ ! -e "$work/ended.nc.temp" ] || fail "end of the session: ended.nc.temp left"
cmp -s "$work/ended.nc" "$sample" || fail "end of the session: ended.nc changed"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "end of the session: the program removed its working copy"

left=$(cd "$work" && ls | tr '\n' ' ')
[ "$left" = "ended.nc next.nc termed.nc " ] || fail "left: $left"
[ "$failures" -eq 0 ]
