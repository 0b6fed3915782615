#!/usr/bin/env bash
# Runs a Windows program that opens windows under wine, on a private X
# display of its own:
#   on_display.sh WINE_RUN GUI_PREFIX PLAIN_PREFIX PROGRAM.exe [ARG...]
# GUI_PREFIX is the windows' own prefix: its wine server and desktop belong
# to this display and end with the program. Listing a test program's tests
# (--gtest_list_tests) opens no window and runs in PLAIN_PREFIX, without a
# display.
set -euo pipefail
wine_run=$1
gui_prefix=$2
plain_prefix=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then exec bash "$wine_run" "$plain_prefix" "$@"; fi
done

if [[ -z ${TAVRIN_ON_DISPLAY:-} ]]; then
  # shellcheck source=../../scripts/env.sh
  source "$here/../../scripts/env.sh"
  exec env TAVRIN_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bash "$0" "$wine_run" "$gui_prefix" "$plain_prefix" "$@"
fi

export TAVRIN_WINE_DISPLAY=1
end_wine() {
  WINEPREFIX=$gui_prefix wineserver -k 2>/dev/null || true
  rm -f "$gui_prefix.server"
}
trap end_wine EXIT
status=0
bash "$wine_run" "$gui_prefix" "$@" || status=$?
exit "$status"
