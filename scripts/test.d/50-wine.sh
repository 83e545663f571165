#!/usr/bin/env bash
# Zarvel under Wine. These machines run no 32-bit program, so the 64-bit twin
# (same sources, mingw-w64 x86_64) runs under 64-bit Wine in Xvfb:
#  - zarvel-cli.exe rewrites the fixture programs byte for byte like the
#    Linux zarvel-cli, with the same output and exit status, also where a
#    read-only file or a folder has the working copy's name;
#  - zarvel-cli.exe refuses, and leaves as it was, a read-only program and
#    one another program has open (zarvel-hold-open.exe);
#  - zarvel-file-checks.exe checks the Windows file layer on real files;
#  - a state folder or a ledger given to another user (chown on the Unix
#    side) is not obeyed, and the runner's own is; what a run left in a
#    folder renamed since goes with the first run there;
#  - zarvel-cli.exe killed at 16 moments of a conversion and during a
#    copy-back leaves the original or the conversion, and the next run the
#    conversion alone (tests/wine/kill-during-replace.sh);
#  - Zarvel.exe ended by SIGTERM or by the end of the session leaves no
#    working copy once the next run is over (tests/wine/end-without-close.sh);
#  - zarvel-win32-units.exe checks the front end's small pieces;
#  - zarvel-ui-driver.exe uses Zarvel.exe through its windows, and the
#    programs it rewrote are compared with the expected ones;
#  - it checks that every text of the dialogs and message boxes is shown
#    whole: with every scenario at 96 DPI in WenQuanYi Micro Hei, then with
#    the dialogs alone at 144 DPI, and in AR PL UMing at 96 and 144 DPI.
# Set ZARVEL_SCREENSHOT=file.png to keep a picture of the dialog after a
# browse, ZARVEL_SCREENSHOTS=folder to keep pictures of every run (the
# dialog, the About box). ZARVEL_WIN64_BUILD, ZARVEL_LINUX_BUILD and
# ZARVEL_WINE_PREFIX choose other folders (defaults build/win64, build/dev,
# build/wine-prefix).
set -euo pipefail
# Wine takes file names and arguments in the locale's character set: UTF-8
# here, whatever the caller has (a minimal system or a container has no
# LANG at all, and its C locale would garble every Chinese name).
export LANG=C.UTF-8 LC_ALL=C.UTF-8
top=$PWD
absolute() { case $1 in /*) echo "$1" ;; *) echo "$top/$1" ;; esac; }
win64=$(absolute "${ZARVEL_WIN64_BUILD:-build/win64}")
linux=$(absolute "${ZARVEL_LINUX_BUILD:-build/dev}")
fixtures=$top/tests/data/fixtures
wine=/usr/lib/wine/wine64

cmake --preset win64 -B "$win64" >/dev/null
cmake --build "$win64"
cmake --preset dev -B "$linux" >/dev/null
cmake --build "$linux" --target zarvel-cli zarvel-gen-nc
# The Linux zarvel-cli speaks English under C, as zarvel-cli.exe always does.
linux_cli() { LC_ALL=C LANGUAGE= "$linux/bin/zarvel-cli" "$@"; }

tmp=$(mktemp -d)
xvfb_pid=""
export WINEPREFIX=$(absolute "${ZARVEL_WINE_PREFIX:-build/wine-prefix}")
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# As on a Chinese Windows: Wine takes the user's locale (the system's texts,
# the message boxes' 是 and 否, code page 936) from the environment.
export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/d:"
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
bash "$top/tests/wine/make-wine-prefix.sh" "$WINEPREFIX"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$tmp/display")"
wineserver -p 60  # one server for every run below

windows_path() { echo "Z:${1//\//\\}"; }
same() {  # what, file, expected file
  if cmp -s "$2" "$3"; then echo "same: $1"; else echo "DIFFERENT: $1 ($2, $3)" >&2; return 1; fi
}
failures=0
check() { "$@" || failures=$((failures + 1)); }

echo "--- zarvel-cli.exe under Wine against the Linux zarvel-cli"
run_both() {  # name, options...
  local name=$1
  shift
  for side in linux wine; do
    mkdir -p "$tmp/cli/$side/$name"
    cp "$fixtures"/*.nc "$tmp/cli/$side/$name/"
    rm "$tmp/cli/$side/$name/"*.expected.nc
    if declare -F "prepare_$name" >/dev/null; then (cd "$tmp/cli/$side/$name" && "prepare_$name"); fi
  done
  local rc=0
  (cd "$tmp/cli/linux/$name" && linux_cli "$@" -- *.nc >../$name.out 2>../$name.err) || rc=$?
  echo "$rc" >"$tmp/cli/linux/$name.rc"
  rc=0
  (cd "$tmp/cli/wine/$name" && "$wine" "$win64/bin/zarvel-cli.exe" "$@" -- *.nc \
    >../$name.out 2>../$name.err) || rc=$?
  echo "$rc" >"$tmp/cli/wine/$name.rc"
  for f in "$tmp/cli/linux/$name"/*; do
    if [ -d "$f" ]; then
      check test -d "$tmp/cli/wine/$name/$(basename "$f")"
    else
      check same "$name: $(basename "$f")" "$f" "$tmp/cli/wine/$name/$(basename "$f")"
    fi
  done
  check same "$name: the same files are left" <(ls "$tmp/cli/linux/$name") <(ls "$tmp/cli/wine/$name")
  # Reports end their lines in CR LF on Windows; a diff is bytes on both.
  local translate=(tr -d '\r')
  [ "$name" = diff ] && translate=(cat)
  check same "$name: standard out" "$tmp/cli/linux/$name.out" \
    <("${translate[@]}" <"$tmp/cli/wine/$name.out")
  check same "$name: standard err" "$tmp/cli/linux/$name.err" \
    <(tr -d '\r' <"$tmp/cli/wine/$name.err")
  check same "$name: exit status $(cat "$tmp/cli/linux/$name.rc")" \
    "$tmp/cli/linux/$name.rc" "$tmp/cli/wine/$name.rc"
}
run_plain() {  # name, arguments: no files involved
  local name=$1
  shift
  local rc=0
  linux_cli "$@" >"$tmp/cli/$name.linux.out" 2>&1 || rc=$?
  echo "$rc" >"$tmp/cli/$name.linux.rc"
  rc=0
  "$wine" "$win64/bin/zarvel-cli.exe" "$@" >"$tmp/cli/$name.wine.raw" 2>&1 || rc=$?
  echo "$rc" >"$tmp/cli/$name.wine.rc"
  tr -d '\r' <"$tmp/cli/$name.wine.raw" >"$tmp/cli/$name.wine.out"
  check same "$name: output" "$tmp/cli/$name.linux.out" "$tmp/cli/$name.wine.out"
  check same "$name: exit status $(cat "$tmp/cli/$name.linux.rc")" \
    "$tmp/cli/$name.linux.rc" "$tmp/cli/$name.wine.rc"
}
# The working copy is private: a read-only file or a folder with its name
# stands in nobody's way and is left as it is.
prepare_temp_in_the_way() {
  printf 'an older working copy\r\n' >lifts.nc.temp
  chmod 444 lifts.nc.temp
  mkdir utf8_tool.nc.temp
}
run_both convert
run_both keep --keep-tool-param --keep-temp
run_both json --dry-run --json
run_both temp_in_the_way
run_both checks --check --json
run_both refuse_and_backup --refuse-risky --backup
# The diff's labels carry the programs' times: the same on both sides.
prepare_diff() { touch -d '2026-01-02 03:04:05.25 UTC' ./*.nc; }
run_both diff --diff
run_plain version --version
run_plain usage --no-such-option
check same "lifts.nc rewritten as tests/data/fixtures/lifts.expected.nc" \
  "$tmp/cli/wine/convert/lifts.nc" "$fixtures/lifts.expected.nc"
check same "temp_in_the_way: lifts.nc.temp is still read-only" <(echo 444) \
  <(stat -c %a "$tmp/cli/wine/temp_in_the_way/lifts.nc.temp")

echo "--- zarvel-cli.exe refuses a program it may not write"
refused() {  # name, cause, command to run on lifts.nc...
  local name=$1 cause=$2
  shift 2
  local dir=$tmp/refused/$name
  mkdir -p "$dir"
  cp "$fixtures/lifts.nc" "$dir/"
  if [ "$name" = read-only ]; then chmod 444 "$dir/lifts.nc"; fi
  local rc=0
  (cd "$dir" && "$@" lifts.nc >"$dir.out" 2>"$dir.err") || rc=$?
  check same "$name: exit status 1" <(echo 1) <(echo "$rc")
  check same "$name: the cause" <(echo "zarvel-cli: lifts.nc: $cause") <(tr -d '\r' <"$dir.err")
  check same "$name: lifts.nc untouched" "$dir/lifts.nc" "$fixtures/lifts.nc"
  check same "$name: no other file is left" <(ls "$dir") <(echo lifts.nc)
}
cli_exe=$(windows_path "$win64/bin/zarvel-cli.exe")
# "访问被拒绝。" is Wine's Chinese text for ERROR_ACCESS_DENIED.
refused read-only "访问被拒绝。" "$wine" "$win64/bin/zarvel-cli.exe"
refused held-for-reading "in use by another program" \
  "$wine" "$win64/bin/zarvel-hold-open.exe" read lifts.nc "$cli_exe"
refused held-for-writing "in use by another program" \
  "$wine" "$win64/bin/zarvel-hold-open.exe" write lifts.nc "$cli_exe"

echo "--- zarvel-file-checks.exe"
mkdir "$tmp/file-checks"
check "$wine" "$win64/bin/zarvel-file-checks.exe" "$(windows_path "$tmp/file-checks")"

echo "--- a state folder, or a ledger, of another user's is not obeyed"
file_checks() { "$wine" "$win64/bin/zarvel-file-checks.exe" "$@"; }
foreign() {  # what to give to another user (none, folder, ledger), what the sweep leaves
  local dir=$tmp/foreign-$1
  mkdir -p "$dir"
  local at ledger
  at=$(windows_path "$dir")
  ledger=$(windows_path "$dir/ledger")
  file_checks leave "$at" "$ledger" || return 1
  case $1 in
    folder) chown nobody "$dir/ledger" ;;
    ledger) chown nobody "$dir/ledger/"*.ledger ;;
  esac
  file_checks sweep "$at" "$ledger" "$at" "$2"
}
check foreign none goes
check foreign folder stays
check foreign ledger stays

echo "--- what a run left in a folder renamed since goes with the first run there"
moved() {
  local dir=$tmp/moved
  mkdir -p "$dir/jobs" "$dir/other"
  local ledger
  ledger=$(windows_path "$dir/state")
  file_checks leave "$(windows_path "$dir/jobs")" "$ledger" || return 1
  mv "$dir/jobs" "$dir/jobs-renamed"
  local renamed
  renamed=$(windows_path "$dir/jobs-renamed")
  file_checks sweep "$renamed" "$ledger" "$(windows_path "$dir/other")" stays &&
    file_checks sweep "$renamed" "$ledger" "$renamed" goes
}
check moved

echo "--- zarvel-cli.exe killed at any moment, inside the replace and the copy-back"
check bash "$top/tests/wine/kill-during-replace.sh" "$wine" "$win64/bin/zarvel-cli.exe" \
  "$linux/bin/zarvel-gen-nc" "$linux/bin/zarvel-cli" "$tmp/kills"

echo "--- Zarvel.exe ended by SIGTERM and by the end of the session"
check bash "$top/tests/wine/end-without-close.sh" "$wine" "$win64/bin/Zarvel.exe" \
  "$win64/bin/zarvel-cli.exe" "$top/tests/data/part.nc" "$tmp/ended"

echo "--- zarvel-win32-units.exe"
check "$wine" "$win64/bin/zarvel-win32-units.exe"

echo "--- Zarvel.exe, driven through its windows"
work=$tmp/work
mkdir -p "$work"
# The programs sit on drive D:, as on a user's machine.
ln -sfn "$work" "$WINEPREFIX/dosdevices/d:"
for name in 零件 keep notice locked blocked dropped first second opened held; do
  cp "$fixtures/lifts.nc" "$work/$name.nc"
done
# D:\LLL...L\long.nc has 250 characters: its working copy 255, and the
# files made beside them more than MAX_PATH (the driver has the same name).
long_folder=$(printf 'l%.0s' $(seq 239))
mkdir "$work/$long_folder"
cp "$fixtures/lifts.nc" "$work/$long_folder/long.nc"
cp "$fixtures/plain.nc" "$fixtures/empty.nc" "$work/"
for answer in yes no cancel; do
  cp "$fixtures/risky.nc" "$work/risky-$answer.nc"
done
mkdir "$work/blocked.nc.temp"
driver=("$wine" "$win64/bin/zarvel-ui-driver.exe"
  "$(windows_path "$win64/bin/Zarvel.exe")" 'D:')
# Runs the driver. With a picture prefix, it pauses at each step worth a
# picture and logs "SCREENSHOT NOW name"; the screen is then kept as
# prefix-name.png.
drive() {  # picture prefix or "", log file, driver options...
  local pictures=$1 log=$2
  shift 2
  local pause=()
  [ -n "$pictures" ] && pause=(--linger-ms 3000)
  timeout 300 "${driver[@]}" "$@" "${pause[@]}" >"$log" 2>&1 &
  local pid=$! taken=0 rc=0 name
  while kill -0 "$pid" 2>/dev/null; do
    if [ -n "$pictures" ] && [ "$(grep -c "SCREENSHOT NOW" "$log")" -gt "$taken" ]; then
      taken=$((taken + 1))
      name=$(grep "SCREENSHOT NOW" "$log" | sed -n "${taken}p" | tr -d '\r' | awk '{print $NF}')
      sleep 0.5
      import -window root "$tmp/screen.png"
      convert "$tmp/screen.png" -trim +repage "$pictures-$name.png"
    fi
    sleep 0.1
  done
  wait "$pid" || rc=$?
  # The file dialog's look at drive Z: makes Wine complain; that is no failure.
  grep -v "Read access denied for device" "$log"
  return "$rc"
}
pictures() {  # name of a run: the picture prefix, or "" when none are wanted
  if [ -n "${ZARVEL_SCREENSHOTS:-}" ]; then
    mkdir -p "$ZARVEL_SCREENSHOTS"
    echo "$ZARVEL_SCREENSHOTS/$1"
  elif [ "$1" = microhei-96 ] && [ -n "${ZARVEL_SCREENSHOT:-}" ]; then
    echo "$tmp/microhei-96"
  fi
}
look() {  # font, DPI
  bash "$top/tests/wine/set-wine-look.sh" "$1" "$2"
}
look "WenQuanYi Micro Hei" 96
check drive "$(pictures microhei-96)" "$tmp/driver.log"
if [ -n "${ZARVEL_SCREENSHOT:-}" ]; then
  cp "$(pictures microhei-96)-browsed.png" "$ZARVEL_SCREENSHOT"
fi

check same "零件.nc rewritten as tests/data/fixtures/lifts.expected.nc" \
  "$work/零件.nc" "$fixtures/lifts.expected.nc"
check same "keep.nc rewritten like zarvel-cli --keep-tool-param" \
  "$work/keep.nc" "$tmp/cli/linux/keep/lifts.nc"
check same "keep.nc.temp marked like zarvel-cli --keep-temp" \
  "$work/keep.nc.temp" "$tmp/cli/linux/keep/lifts.nc.temp"
check same "held.nc rewritten once it was let go" "$work/held.nc" "$fixtures/lifts.expected.nc"
check same "the program of a 250-character path rewritten" "$work/$long_folder/long.nc" \
  "$fixtures/lifts.expected.nc"
check same "nothing else is left beside it" <(ls "$work/$long_folder") <(echo long.nc)
check same "plain.nc untouched" "$work/plain.nc" "$fixtures/plain.nc"
check same "notice.nc untouched" "$work/notice.nc" "$fixtures/lifts.nc"
check same "blocked.nc untouched" "$work/blocked.nc" "$fixtures/lifts.nc"
check same "risky-yes.nc (是) keeps the risky lift" "$work/risky-yes.nc" "$fixtures/risky.keep.nc"
check same "risky-no.nc (否) loses every lift" "$work/risky-no.nc" "$fixtures/risky.remove.nc"
check same "risky-cancel.nc (取消) untouched" "$work/risky-cancel.nc" "$fixtures/risky.nc"
# The working copies of browses that no convert used went with the next
# browse or when the dialog closed (删除临时文件 checked).
check same "no other file is left" <(cd "$work" && LC_ALL=C ls) <(printf '%s\n' \
  blocked.nc blocked.nc.temp dropped.nc empty.nc first.nc held.nc keep.nc keep.nc.temp \
  "$long_folder" locked.nc notice.nc notice.nc.temp opened.nc plain.nc risky-cancel.nc \
  risky-no.nc risky-yes.nc \
  second.nc 抬刀.exe 零件.nc | LC_ALL=C sort)

echo "--- every text whole under other fonts and DPIs"
# AR PL UMing stands for SimSun, which draws the dialogs on a Chinese
# Windows: a Ming face like it whose Latin letters are half as wide as its
# Chinese ones, so that a dialog unit is as small (see docs/testing.md).
for run in "WenQuanYi Micro Hei|144|microhei-144" "AR PL UMing CN|96|uming-96" \
  "AR PL UMing CN|144|uming-144"; do
  IFS='|' read -r font dpi name <<<"$run"
  echo "--- $font at $dpi DPI"
  look "$font" "$dpi"
  check drive "$(pictures "$name")" "$tmp/driver-$name.log" --texts-only
done
look "WenQuanYi Micro Hei" 96

if [ "$failures" -ne 0 ]; then
  echo "$failures Wine check(s) failed" >&2
  exit 1
fi
echo "all Wine checks passed"
