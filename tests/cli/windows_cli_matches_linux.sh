#!/usr/bin/env bash
# dremlin-cli.exe under wine against dremlin-cli on Linux: for each command
# the same exit status, the same output and messages byte for byte, and the
# same files. Paths are relative to one folder, so the messages that name
# them match too.
#   windows_cli_matches_linux.sh WINE_RUN PREFIX DREMLIN_CLI_EXE LINUX_DREMLIN_CLI
set -uo pipefail
wine_run=$1
prefix=$2
exe=$3
linux=$4
here=$(cd "$(dirname "$0")" && pwd)
assets=$here/../../tool/assets

if [[ ! -x $linux ]]; then
  echo "no Linux dremlin-cli at $linux (scripts/test builds it first)"
  exit 77
fi
export ASAN_OPTIONS=detect_leaks=0

work=$(mktemp -d /tmp/tavrin-cli-match.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/win" "$work/linux"
for dir in win linux; do
  cp "$assets/sample-portrait.jpg" "$work/$dir/头像.jpg"
  cp "$assets/sample-box.bmp" "$work/$dir/box.bmp"
  cp "$assets/window.ico" "$work/$dir/icon.ico"
  cp "$assets/phone.png" "$work/$dir/phone.png"
  : >"$work/$dir/empty.jpg"
done

failures=0
# Runs one command line (arguments after the program's name) both ways.
check() {
  local what=$1
  shift
  local win_status=0 linux_status=0
  (cd "$work/win" && bash "$wine_run" "$prefix" "$exe" "$@" >../win.out 2>../win.err) || win_status=$?
  (cd "$work/linux" && "$linux" "$@" >../linux.out 2>../linux.err) || linux_status=$?
  local problem=
  [[ $win_status -eq $linux_status ]] || problem="exit $win_status on Windows, $linux_status on Linux"
  cmp -s "$work/win.out" "$work/linux.out" || problem+=" stdout differs"
  cmp -s "$work/win.err" "$work/linux.err" || problem+=" stderr differs"
  if ! diff -r "$work/win" "$work/linux" >/dev/null; then problem+=" files differ"; fi
  if [[ -n $problem ]]; then
    echo "FAIL $what:$problem"
    echo "  Windows: $(cat "$work/win.out" "$work/win.err")"
    echo "  Linux:   $(cat "$work/linux.out" "$work/linux.err")"
    failures=$((failures + 1))
  else
    echo "ok   $what (exit $linux_status)"
  fi
}

check "version" --version
check "help" --help
check "no command"
check "unknown command" frobnicate
check "info of a JPEG, non-ASCII name" info 头像.jpg
check "info of an icon" info icon.ico
check "info of a PNG (refused)" info phone.png
check "info of an empty file" info empty.jpg
check "info of a missing file" info missing.jpg
check "decode to a non-ASCII name" decode 头像.jpg 解码.bmp
check "decode an icon over white" decode icon.ico icon.bmp
check "decode a PNG (refused, nothing written)" decode phone.png nothing.bmp
check "badge phone,svip" badge phone,svip 头像.jpg 出.jpg
check "badge every overlay on a BMP" badge red-diamond,member,phone,svip box.bmp all.jpg
check "badge of an empty file" badge member empty.jpg empty-badge.jpg
check "badge with an unknown name" badge phone,nope 头像.jpg never.jpg
check "badge of a missing file" badge phone missing.jpg never.jpg
check "badge into a missing folder" badge phone 头像.jpg no-folder/x.jpg
check "resize a JPEG" resize 头像.jpg 缩放.jpg
check "resize an icon" resize icon.ico icon-box.jpg
check "resize a PNG (the plain background)" resize phone.png plain.jpg
check "resize with too few arguments" resize 头像.jpg

((failures == 0)) || { echo "$failures command(s) differ"; exit 1; }
