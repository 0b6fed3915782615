#!/usr/bin/env bash
# Runs a Windows program under wine for the windows preset's tests:
#   wine_run.sh PREFIX PROGRAM.exe [ARG...]
# PREFIX is the build folder's own wine prefix, made on first use. Tests
# run with a private HOME, so the prefix is named here, never derived from
# HOME. One wineserver stays up for a minute after the last program, so the
# run pays for wine's start once, not once per test.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"  # no Mono or Gecko prompts
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=C.UTF-8  # wine hands non-ASCII arguments on in the locale's encoding
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$(dirname "$prefix")"
# The lock makes the prefix once when tests start side by side; the
# programs started here must not inherit it (a lingering wineserver would
# hold it).
{
  flock 9
  if [[ ! -f $prefix/system.reg ]]; then
    wineboot --init >/dev/null 2>&1 9>&- || true
  fi
  wineserver -p60 >/dev/null 2>&1 9>&- || true
} 9>"$prefix.lock"
exec wine "$@"
