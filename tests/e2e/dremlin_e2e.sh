#!/usr/bin/env bash
# Starts the real Dremlin on a private X server and uses it as a person
# would: Esc and Alt+F4 close it; 按钮1 loads a picture through the notice and the real
# chooser, 按钮3 puts the phone badge on it, 按钮2 saves it under a name
# typed without extension.
#
#   dremlin_e2e.sh DREMLIN DREMLIN_CLI
set -euo pipefail

dremlin=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${TAVRIN_E2E_DISPLAY_READY:-} ]]; then
  # shellcheck source=../../scripts/env.sh
  source "$here/../../scripts/env.sh"
  # A screen of 24 bits: the window centres on 1024 x 768. Without -noreset
  # Xvfb starts over each time its last client leaves, and a Dremlin that
  # connects in that moment cannot open the display and aborts.
  exec env TAVRIN_E2E_DISPLAY_READY=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bash "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d /tmp/tavrin-e2e.XXXXXX)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "dremlin_e2e: $*" >&2
  exit 1
}

# Polls `$@` until it succeeds, for at most 20 seconds.
wait_until() {
  local deadline=$((SECONDS + 20))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Asked again until the time is up: a window that closes while xdotool looks
# at it makes that one search fail (BadWindow).
window_named() {
  local deadline=$((SECONDS + 20)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

no_window_named() {
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

process_ended() { ! kill -0 "$pid" 2>/dev/null; }

start_dremlin() {
  "$dremlin" >"$work/dremlin.log" 2>&1 &
  pid=$!
  main=$(window_named Tavrin) || { cat "$work/dremlin.log" >&2; fail "the window did not appear"; }
  xdotool windowfocus --sync "$main"
}

# Waits for the program to end and checks that it ended well.
expect_exit() {
  wait_until process_ended || fail "Dremlin did not end"
  local status=0
  wait "$pid" || status=$?
  pid=
  [[ $status -eq 0 ]] || { cat "$work/dremlin.log" >&2; fail "Dremlin ended with status $status"; }
}

# Clicks at (x, y) of the window's client area.
click_at() {
  xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
}

# --- start-up and Esc ---------------------------------------------------

start_dremlin
geometry=$(xdotool getwindowgeometry --shell "$main")
eval "$geometry"
# No window manager: no frame, so the client is the whole 404 x 215 and its
# corner is ((1024 - 404) / 2, (768 - 215) / 2).
[[ $WIDTH -eq 404 && $HEIGHT -eq 215 ]] || fail "window is ${WIDTH}x${HEIGHT}, not 404x215"
[[ $X -eq 310 && $Y -eq 276 ]] || fail "window is at $X,$Y, not 310,276"
xdotool key Escape
expect_exit
echo "start-up and Esc: ok"

start_dremlin
xdotool key alt+F4
expect_exit
echo "Alt+F4: ok"

# --- load, badge, save ----------------------------------------------------

# A 100 x 100 24-bit BMP with a different colour in every pixel.
python3 - "$work/in.bmp" <<'PY'
import struct, sys
w = h = 100
rows = b"".join(bytes(v for x in range(w) for v in (x * 2, y * 2, (x + y) % 256))
                for y in reversed(range(h)))
header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header + info + rows)
PY

start_dremlin
eval "$(xdotool getwindowgeometry --shell "$main")"
left=$X
top=$Y

click_at 50 124                                  # 按钮1
notice=$(window_named "信息：") || fail "no notice box"
xdotool windowfocus --sync "$notice"
xdotool key Return
wait_until no_window_named "信息：" || fail "the notice box stayed open"

# The choosers carry Qt's own titles, in Chinese like the rest of the tool.
chooser=$(window_named 打开) || fail "no open dialog"
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "$work/in.bmp"
# A second Return closes a completion list should one have opened; once the
# chooser is gone it reaches 按钮1, where Enter does nothing.
xdotool key Return
xdotool key Return
wait_until no_window_named 打开 || fail "the open dialog stayed open"

click_at 172 44                                  # 按钮3, the phone badge
click_at 50 147                                  # 按钮2
chooser=$(window_named 另存为) || fail "no save dialog"
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "$work/avatar"
xdotool key Return
xdotool key Return
wait_until no_window_named 另存为 || fail "the save dialog stayed open"

saved=$work/avatar.jpg
has_snapshot() { [[ -f $saved && $(stat -c %s "$saved") -eq 30054 ]]; }
wait_until has_snapshot || fail "no 30054-byte avatar.jpg was saved"
[[ $(head -c 2 "$saved") == BM ]] || fail "avatar.jpg is not a BMP file"

# The command line runs the same open, badge and save without a window.
"$cli" badge phone "$work/in.bmp" "$work/expected.bmp" || fail "dremlin-cli badge failed"
cmp "$saved" "$work/expected.bmp" || fail "the saved canvas differs from dremlin-cli badge"

xdotool windowfocus --sync "$main"
xdotool key Escape
expect_exit
echo "load, badge, save: ok"
