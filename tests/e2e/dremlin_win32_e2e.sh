#!/usr/bin/env bash
# Starts the real Dremlin.exe under wine on a private X server and uses it as
# a person would: Esc closes it; 按钮1 loads a picture through the notice box
# and the open dialog (a path typed into it), 按钮3 puts the phone badge on
# it, 按钮2 saves it under a name typed without extension; the file must be
# what dremlin-cli badge writes on Linux.
#
#   dremlin_win32_e2e.sh WINE_RUN PREFIX DREMLIN_EXE REFERENCE_CLI
# REFERENCE_CLI is the Linux dremlin-cli (or, where none is built, the
# Windows one, run through WINE_RUN).
set -euo pipefail

wine_run=$1
prefix=$2
dremlin=$3
cli=$4
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${TAVRIN_E2E_DISPLAY_READY:-} ]]; then
  # shellcheck source=../../scripts/env.sh
  source "$here/../../scripts/env.sh"
  exec env TAVRIN_E2E_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bash "$0" "$@"
fi

export TAVRIN_WINE_DISPLAY=1
work=$(mktemp -d /tmp/tavrin-e2e.XXXXXX)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  # The prefix's server goes with the display it drew on.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -f "$prefix.server"
  rm -rf "$work"
}
trap cleanup EXIT

# The prefix is made and its server started before any window is awaited,
# so the waits below time Dremlin alone, not wine's first start on a busy
# machine.
bash "$wine_run" "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

fail() {
  echo "dremlin_win32_e2e: $*" >&2
  if [[ -n ${TAVRIN_E2E_SHOTS:-} ]]; then import -window root "$TAVRIN_E2E_SHOTS/failed.png" || true; fi
  if [[ -s $work/dremlin.log ]]; then tail -n 30 "$work/dremlin.log" >&2; fi
  exit 1
}

wait_until() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The first visible window whose name matches the extended expression $1.
window_named() {
  local deadline=$((SECONDS + 30)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

no_window_named() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Whether the window $1 is no longer shown (unmapped or destroyed).
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
process_ended() { ! kill -0 "$pid" 2>/dev/null; }

start_dremlin() {
  bash "$wine_run" "$prefix" "$dremlin" >"$work/dremlin.log" 2>&1 &
  pid=$!
  main=$(window_named '^Tavrin$') || { cat "$work/dremlin.log" >&2; fail "the window did not appear"; }
  xdotool windowfocus --sync "$main"
}

expect_exit() {
  wait_until process_ended || fail "Dremlin.exe did not end"
  local status=0
  wait "$pid" || status=$?
  pid=
  [[ $status -eq 0 ]] || { cat "$work/dremlin.log" >&2; fail "Dremlin.exe ended with status $status"; }
}

# Clicks at (x, y) of the window's client area.
click_at() {
  xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
}

# Types a Windows path into the dialog named $1 and confirms it. The dialog
# may still be filling its folder view when the first Return arrives, and a
# completion list may take one: Return is pressed until the dialog is gone.
type_path() {
  local dialog=$1 path=$2 id attempt
  id=$(window_named "$dialog") || fail "no dialog named $dialog"
  xdotool windowfocus --sync "$id"
  xdotool type --delay 10 "$path"
  for attempt in 1 2 3 4 5; do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    local deadline=$((SECONDS + 4))
    while ((SECONDS < deadline)); do
      window_gone "$id" && return 0
      sleep 0.1
    done
  done
  fail "the dialog $dialog stayed open"
}

# --- start-up and Esc -------------------------------------------------------

start_dremlin
eval "$(xdotool getwindowgeometry --shell "$main")"
# Without a window manager wine draws no frame: the X window is the client
# area, the outer 404 x 215 less the frame and caption.
((WIDTH > 380 && WIDTH <= 404 && HEIGHT > 160 && HEIGHT <= 215)) || fail "client area is ${WIDTH}x${HEIGHT}"
xdotool key Escape
expect_exit
echo "start-up and Esc: ok"

# --- load, badge, save ------------------------------------------------------

python3 - "$work/in.bmp" <<'PY'
import struct, sys
w = h = 100
rows = b"".join(bytes(v for x in range(w) for v in (x * 2, y * 2, (x + y) % 256))
                for y in reversed(range(h)))
header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header + info + rows)
PY
# wine's drive Z: is the root of the Linux file system.
windows_path() { echo "Z:${1//\//\\}"; }

start_dremlin
eval "$(xdotool getwindowgeometry --shell "$main")"
left=$X
top=$Y

click_at 50 124                                  # 按钮1
notice=$(window_named '^信息：$') || fail "no notice box"
xdotool windowfocus --sync "$notice"
xdotool key Return
wait_until no_window_named '^信息：$' || fail "the notice box stayed open"

type_path '^(Open|打开)$' "$(windows_path "$work/in.bmp")"

xdotool windowfocus --sync "$main"
click_at 172 44                                  # 按钮3, the phone badge
click_at 50 147                                  # 按钮2
type_path '^(Save [Aa]s|另存为)$' "$(windows_path "$work/avatar")"

saved=$work/avatar.jpg
has_snapshot() { [[ -f $saved && $(stat -c %s "$saved") -eq 30054 ]]; }
wait_until has_snapshot || { ls -la "$work" >&2; fail "no 30054-byte avatar.jpg was saved"; }

if [[ $cli == *.exe ]]; then
  bash "$wine_run" "$prefix" "$cli" badge phone "$(windows_path "$work/in.bmp")" "$(windows_path "$work/expected.bmp")" ||
    fail "dremlin-cli.exe badge failed"
else
  "$cli" badge phone "$work/in.bmp" "$work/expected.bmp" || fail "dremlin-cli badge failed"
fi
cmp "$saved" "$work/expected.bmp" || fail "the saved canvas differs from dremlin-cli badge"

xdotool windowfocus --sync "$main"
xdotool key Escape
expect_exit
echo "load, badge, save: ok"
