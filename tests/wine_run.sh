#!/usr/bin/env bash
# Runs a Windows program under wine for the windows preset's tests:
#   wine_run.sh PREFIX PROGRAM.exe [ARG...]
# PREFIX is the build folder's own wine prefix, made on first use. Tests
# run with a private HOME, so the prefix is named here, never derived from
# HOME. One wineserver stays up for two minutes after the last program, so the
# run pays for wine's start once, not once per test.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
# wine links the prefix's user folders (Pictures, where the file dialogs
# start) into HOME when it makes the prefix; each test's private HOME is
# gone after the test, so the prefix gets a home of its own beside it.
export HOME=$prefix-home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"  # no Mono or Gecko prompts
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=C.UTF-8  # wine hands non-ASCII arguments on in the locale's encoding
# Programs without a window need no display; the window's own test keeps
# its virtual one (and a prefix of its own, whose wine desktop uses it).
if [[ -z ${TAVRIN_WINE_DISPLAY:-} ]]; then unset DISPLAY WAYLAND_DISPLAY; fi
mkdir -p "$(dirname "$prefix")"
# The lock makes the prefix and starts the server once when tests start
# side by side. wine's background programs (services, devices) live as long
# as the server and keep whatever output they were started with, so they
# are started here on /dev/null: a test's output pipe then closes when the
# test ends. Nothing started here inherits the lock.
{
  flock 9
  pid_file=$prefix.server
  if ! { [[ -f $pid_file ]] && kill -0 "$(cat "$pid_file")" 2>/dev/null; }; then
    wineserver -f -p120 </dev/null >/dev/null 2>&1 9>&- &
    echo $! >"$pid_file"
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
  fi
  # The Chinese font a Chinese Windows has, under the names it has it by,
  # so the windows' captions show Chinese: Debian's WenQuanYi Micro Hei in
  # the prefix's font folder and named for SimSun, 宋体, Microsoft YaHei and
  # the dialog font. Once per prefix.
  if [[ ! -e $prefix/tavrin-fonts ]]; then
    font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    [[ -f $font ]] || { echo "wine_run.sh: $font is missing: install fonts-wqy-microhei" >&2; exit 1; }
    mkdir -p "$prefix/drive_c/windows/Fonts"
    ln -sf "$font" "$prefix/drive_c/windows/Fonts/wqy-microhei.ttc"
    reg=$prefix/tavrin-fonts.reg
    {
      printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
      for name in SimSun 宋体 NSimSun 新宋体 "Microsoft YaHei" 微软雅黑 "MS Shell Dlg" "MS Shell Dlg 2"; do
        printf '"%s"="WenQuanYi Micro Hei"\r\n' "$name"
      done
    } | iconv -f UTF-8 -t UTF-16LE >"$reg"
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 9>&- &&
      touch "$prefix/tavrin-fonts"
  fi
} 9>"$prefix.lock"
exec wine "$@"
