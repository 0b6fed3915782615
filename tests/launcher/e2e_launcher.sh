#!/usr/bin/env bash
# Runs the real launcher in a throw-away launcher folder against a copy of
# the demo site served on loopback, and drives it as a person would, on the
# X display it is given (CTest starts it under xvfb-run).
#
#   e2e_launcher.sh SCENARIO BIN_DIR SKIN SITE_DIR
#
#   equal        equal versions: the launcher window, titled with the own
#                name; the start button's welcome box; Dremlin starts and
#                the launcher ends
#   update       differing versions: the update prompt; OK downloads the
#                demo site's unsigned file and starts Brannet, which refuses
#                it, deletes it and offers the current version
#   renamed      the launcher copied as "Kestrel": the prompt and name.ini
#                carry that name, and Brannet finds the download by it
#   install      a signed 3.0.0.1 release of this build (scripts/release) on
#                the site: OK, Brannet installs it (files and config.ini as
#                in the bundle, the user's [server] kept) and the new
#                launcher's window comes up
#   refused-*    the same release spoiled, Brannet refuses it and the
#                launcher folder is left byte for byte as it was:
#                refused-byte (one byte flipped), refused-key (signed with
#                another key), refused-serial (an older serial),
#                refused-dotdot (a bundle with a "../" entry, signed),
#                refused-truncated (the download cut short)
#   replaced     Brannet started from another folder that holds a
#                previous-version/ of the user's, with the same release
#                downloaded, while another install renames its copy of
#                Brannet over Brannet's file: Brannet installs into its own
#                folder, starts the new launcher, and the folder it was
#                started from is left as it was
#   server-down  nothing answers on the servers' port and no Update.ini is
#                in the folder: nothing is known, so the launcher window
#   tool-missing no Dremlin beside the launcher: after the welcome box an
#                error box, then the launcher ends with a failure status
set -euo pipefail

scenario=$1
bin=$2
skin=$3
site=$4
release=$(cd "$(dirname "$0")/../.." && pwd)/scripts/release

# Bounds in seconds, only for a launcher that hangs: every wait below ends
# at the event it waits for. The launcher's start-up has no bound of its own
# while WebEngine starts (slow in the sanitizer build on a busy machine), so
# it gets the most; what follows its own-name record is quick.
readonly START_UP_S=240
readonly STEP_S=60

work=$(mktemp -d /tmp/tavrin-e2e.XXXXXX)
server_pid=
launcher_pid=

# Every log line carries the seconds since the test began, so the test's
# steps, the launcher's output and the server's requests read as one
# timeline when a step fails.
started_at=$(date +%s.%N)
stamp() {
  python3 -u -c '
import sys, time
start = float(sys.argv[1])
for line in sys.stdin:
    sys.stdout.write("%8.2f %s" % (time.time() - start, line))
' "$started_at"
}
note() { echo "test: $*" | stamp >>"$work/test.log"; }

cleanup() {
  [[ -n $launcher_pid ]] && kill "$launcher_pid" 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# What the launcher was doing when a step failed: whether it still runs and
# where each of its threads waits, which of its start-up's files exist, the
# windows on the display, and the timeline of the test, the launcher and
# the server.
report_state() {
  local pid=$launcher_pid task
  echo "--- state at $(echo | stamp | tr -d ' \n') s"
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    echo "launcher $pid runs; its threads (name: state, kernel wait):"
    for task in /proc/"$pid"/task/*; do
      printf '  %s: %s, %s\n' "$(cat "$task/comm" 2>/dev/null)" \
        "$(awk '{print $3}' "$task/stat" 2>/dev/null)" "$(cat "$task/wchan" 2>/dev/null)"
    done | sort | uniq -c
    if command -v gdb >/dev/null; then
      echo "the launcher's main thread:"
      timeout 60 gdb -p "$pid" -batch -ex 'thread 1' -ex 'bt 25' 2>/dev/null | grep '^#'
    fi
  else
    echo "the launcher is not running"
  fi
  if [[ -n ${folder:-} ]]; then
    echo "launcher folder: $(cd "$folder" && ls -A | tr '\n' ' ')"
  fi
  echo "windows on $DISPLAY:"
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(".*"\).*/  \1 \2/p' | head -n 20
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null | head -n 20); do
    echo "  visible: $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(window_size "$id" 2>/dev/null)"
  done
  echo "--- timeline (seconds since the test began)"
  cat "$work"/test.log "$work"/launcher.log "$work"/server.log 2>/dev/null | sort -s -n -k 1,1 | tail -n 80
}

fail() {
  note "FAIL: $*"
  { echo "FAIL ($scenario): $*"; report_state; } >&2
  exit 1
}

# Polls `command...` until it succeeds or `seconds` pass.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The id of the visible window titled exactly `title`, waiting for it. A
# window that closes while xdotool looks at it makes that one search fail
# (BadWindow), so the search is asked again until the time is up.
window_titled() {
  local deadline=$((SECONDS + $2)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

window_size() {
  xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'
}

launcher_gone() { ! kill -0 "$launcher_pid" 2>/dev/null; }

# --- the environment WebEngine wants here (never set by the program) ------
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --no-first-run"

# --- the maker's site on loopback, on a port the system picks --------------
cp -r "$site" "$work/site"
case $scenario in
  install | replaced | refused-byte | refused-truncated | refused-dotdot)
    "$release" --from "$bin" --keep-build-serial --version 3.0.0.1 --serial 3000001 "$work/site" >/dev/null ||
      fail "scripts/release could not make a release" ;;
  refused-serial)
    "$release" --from "$bin" --keep-build-serial --version 2.9.0.0 --serial 2999999 "$work/site" >/dev/null ||
      fail "scripts/release could not make a release" ;;
  refused-key)
    minisign -G -W -p "$work/other.pub" -s "$work/other.key" >/dev/null
    "$release" --from "$bin" --keep-build-serial --version 3.0.0.1 --serial 3000001 --key "$work/other.key" "$work/site" >/dev/null ||
      fail "scripts/release could not make a release" ;;
esac
bundle=$work/site/dodi/morsk.exe
case $scenario in
  refused-byte)
    python3 - "$bundle" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x01
open(sys.argv[1], "wb").write(data)
PY
    ;;
  refused-truncated)
    truncate -s $(($(stat -c %s "$bundle") / 2)) "$bundle" ;;
  refused-dotdot)
    # The released files plus one that climbs out of the folder, signed with
    # the build's own key: only the bundle check can refuse it.
    mkdir "$work/unpacked"
    tar -C "$work/unpacked" -xJf "$bundle"
    echo evil >"$work/unpacked/evil"
    tar -C "$work/unpacked" -cJf "$bundle" --transform 's,^evil$,../evil,' \
      Tavrin Dremlin Brannet dremlin-cli config.ini VevAzIrorIvi.she evil 2>/dev/null
    minisign -S -s "$bin/../release-key/tavrin.key" -m "$bundle" -x "$bundle.minisig" \
      -t "tavrin-release serial=3000001 version=3.0.0.1" >/dev/null ;;
esac
if [[ $scenario == server-down ]]; then
  # Bind a port and let it go again: nothing listens there afterwards.
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
else
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" > >(stamp >"$work/server.log") 2>&1 &
  server_pid=$!
  server_port() { sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log" | head -n 1; }
  server_listening() { [[ -n $(server_port) ]]; }
  wait_until "$STEP_S" server_listening || fail "the HTTP server did not start"
  port=$(server_port)
fi

# --- a launcher folder of its own ------------------------------------------
own_name=Tavrin
[[ $scenario == renamed ]] && own_name=Kestrel
folder=$work/launcher
mkdir "$folder"
# A copy, not a link: the launcher takes its own name from its own file.
cp "$bin/Tavrin" "$folder/$own_name"
cp "$skin" "$folder/VevAzIrorIvi.she"
cp "$bin/Brannet" "$folder/Brannet"
cp "$bin/release-serial" "$folder/release-serial"
# The avatar tool's stand-in notes that it ran, and with how many arguments.
if [[ $scenario != tool-missing ]]; then
  cat >"$folder/Dremlin" <<'TOOL'
#!/bin/sh
echo "arguments: $#" > "$(dirname "$0")/dremlin.ran"
TOOL
  chmod +x "$folder/Dremlin"
fi

remote_mark=$(sed -n 's/^new=//p' "$work/site/morsk/Update.ini" | tr -d '\r')
local_mark=$remote_mark
[[ $scenario == update || $scenario == renamed ]] && local_mark="$remote_mark-old"
[[ $scenario == install || $scenario == replaced || $scenario == refused-* ]] && local_mark=3.0.0.0
printf '[update]\r\nnew=%s\r\n[server]\r\nsite=127.0.0.1:%s\r\nupdate=127.0.0.1:%s\r\ndownload=127.0.0.1:%s\r\n' \
  "$local_mark" "$port" "$port" "$port" >"$folder/config.ini"

if [[ $scenario == replaced ]]; then
  # What the prompt leaves: the name record and the signed download.
  printf 'Tavrin
' >"$folder/name.ini"
  cp "$bundle" "$folder/Tavrin最新版"
  cp "$bundle.minisig" "$folder/Tavrin最新版.minisig"
  cp "$bin/Brannet" "$folder/Brannet.other"
  started=$work/started
  mkdir -p "$started/previous-version"
  echo "a person's photo" >"$started/previous-version/photo.txt"
  started_before=$(cd "$started" && find . -printf '%p %s %T@
' | sort)
  # Brannet is held right after loading until the other copy has taken its
  # name: it then runs from a file the system calls deleted.
  # Its exit status is checked, so leak checking is off: in a sanitizer
  # build a buffer that libdbus never frees would fail it at exit.
  note "starting Brannet from another folder, replaced while it starts"
  (cd "$started" && export ASAN_OPTIONS=detect_leaks=0 && exec "$bin/start_replaced" "$folder/Brannet" "$folder/Brannet.other") \
    > >(stamp >"$work/launcher.log") 2>&1 &
else
  # Started from another folder: the launcher must find its files by its own
  # place, not by the current directory.
  note "starting the launcher as $own_name"
  (cd "$work" && exec "$folder/$own_name") > >(stamp >"$work/launcher.log") 2>&1 &
fi
launcher_pid=$!

# The launcher records its own name (name.ini) at the end of its start-up,
# just before it shows its first window: wait for that, or for its end.
started_up() { [[ -s $folder/name.ini ]] || launcher_gone; }
if [[ $scenario != replaced ]]; then
  wait_until "$START_UP_S" started_up || fail "the launcher's start-up did not end"
  launcher_gone && fail "the launcher ended during its start-up"
  note "name.ini written"
fi
start_up_s=$(echo | stamp | tr -d ' \n')

case $scenario in
  equal)
    form1=$(window_titled "$own_name" "$STEP_S") || fail "no launcher window"
    [[ $(window_size "$form1") == 474x277 ]] || fail "launcher window is $(window_size "$form1")"
    [[ $(cat "$folder/name.ini") == "$own_name"$'\r' ]] || fail "name.ini holds '$(cat "$folder/name.ini")'"
    [[ -f $folder/Update.ini ]] || fail "Update.ini was not downloaded"

    # The start button, then the welcome box answered with Enter.
    xdotool mousemove --window "$form1" 328 204 click 1
    box=$(window_titled 提示 "$STEP_S") || fail "no welcome box"
    [[ ! -e $folder/dremlin.ran ]] || fail "Dremlin started before the welcome box closed"
    xdotool windowfocus --sync "$box" key Return

    wait_until "$STEP_S" test -e "$folder/dremlin.ran" || fail "Dremlin did not start"
    [[ $(cat "$folder/dremlin.ran") == "arguments: 0" ]] || fail "Dremlin got $(cat "$folder/dremlin.ran")"
    wait_until "$STEP_S" launcher_gone || fail "the launcher did not end"
    wait "$launcher_pid" || fail "the launcher ended with status $?"
    launcher_pid=
    [[ ! -e $folder/brannet.log ]] || fail "Brannet started"
    ;;

  update | renamed | refused-*)
    prompt=$(window_titled "$own_name" "$STEP_S") || fail "no update prompt"
    [[ $(window_size "$prompt") == 235x122 ]] || fail "the visible window is $(window_size "$prompt"), not the prompt"
    [[ $(xdotool search --onlyvisible --name "^$own_name\$" | wc -l) -eq 1 ]] || fail "the launcher window shows too"
    [[ $(cat "$folder/name.ini") == "$own_name"$'\r' ]] || fail "name.ini holds '$(cat "$folder/name.ini")'"
    before=$(cd "$folder" && find . -type f ! -name Update.ini -print0 | sort -z | xargs -0 sha256sum)

    # OK: the prompt holds the focus on it.
    xdotool windowfocus --sync "$prompt" key Return
    wait_until "$STEP_S" launcher_gone || fail "the launcher did not end"
    wait "$launcher_pid" || fail "the launcher ended with status $?"
    launcher_pid=

    # Brannet refuses what it was given, deletes it and changes nothing else.
    brannet=$(window_titled 软件升级 "$START_UP_S") || fail "Brannet's window did not come"
    newest_gone() { [[ -z $(find "$folder" -name '*最新版*') ]]; }
    wait_until "$STEP_S" newest_gone || fail "the refused download is still there: $(ls "$folder")"
    after=$(cd "$folder" && find . -type f ! -name Update.ini -print0 | sort -z | xargs -0 sha256sum)
    [[ $after == "$before" ]] || fail "the launcher folder changed: $(diff <(echo "$before") <(echo "$after"))"
    [[ ! -e $folder/dremlin.ran ]] || fail "Dremlin started"
    [[ ! -e $work/evil && ! -e $folder/evil ]] || fail "a bundle entry escaped the staging folder"

    # 使用当前版本 holds the focus once the refusal shows: Return starts the
    # current version (pressed again until then).
    press_use_current() {
      [[ -e $folder/dremlin.ran ]] && return 0
      xdotool windowfocus --sync "$brannet" key Return 2>/dev/null || true
      sleep 0.5
      [[ -e $folder/dremlin.ran ]]
    }
    wait_until "$STEP_S" press_use_current || fail "使用当前版本 did not start Dremlin"
    ;;

  install)
    prompt=$(window_titled "$own_name" "$STEP_S") || fail "no update prompt"
    [[ $(window_size "$prompt") == 235x122 ]] || fail "the visible window is $(window_size "$prompt"), not the prompt"
    xdotool windowfocus --sync "$prompt" key Return
    wait_until "$STEP_S" launcher_gone || fail "the launcher did not end"
    wait "$launcher_pid" || fail "the launcher ended with status $?"
    launcher_pid=

    # The new launcher, started by Brannet, finds equal marks: its window.
    form1=$(window_titled "$own_name" "$START_UP_S") || fail "the new launcher's window did not come"
    [[ $(window_size "$form1") == 474x277 ]] || fail "the new launcher shows $(window_size "$form1")"
    launcher_pid=$(xdotool getwindowpid "$form1")
    for f in Tavrin Dremlin Brannet dremlin-cli VevAzIrorIvi.she; do
      cmp -s "$folder/$f" "$bin/$f" || fail "$f is not the bundle's"
    done
    [[ -x $folder/Dremlin ]] || fail "Dremlin is not executable"
    tr -d '\r' <"$folder/config.ini" | grep -qx 'new=3.0.0.1' || fail "config.ini: $(cat "$folder/config.ini")"
    tr -d '\r' <"$folder/config.ini" | grep -qx "site=127.0.0.1:$port" || fail "the user's [server] was lost"
    [[ $(cat "$folder/release-serial") == 3000001 ]] || fail "release-serial holds $(cat "$folder/release-serial")"
    [[ -z $(find "$folder" -name '*最新版*') ]] || fail "the download was left behind"
    # The new launcher has started once: the previous version is gone.
    [[ ! -e $folder/previous-version && ! -e $folder/update-journal ]] || fail "the swap's leftovers remain"
    ;;

  replaced)
    form1=$(window_titled "$own_name" "$START_UP_S") || fail "the new launcher's window did not come"
    wait_until "$STEP_S" launcher_gone || fail "Brannet did not end"
    wait "$launcher_pid" || fail "Brannet ended with status $?"
    launcher_pid=$(xdotool getwindowpid "$form1")
    started_after=$(cd "$started" && find . -printf '%p %s %T@\n' | sort)
    [[ $started_after == "$started_before" ]] ||
      fail "the folder Brannet was started from changed: $(diff <(echo "$started_before") <(echo "$started_after"))"
    [[ $(cat "$started/previous-version/photo.txt") == "a person's photo" ]] || fail "the photo is gone"
    for f in Tavrin Dremlin Brannet dremlin-cli VevAzIrorIvi.she; do
      cmp -s "$folder/$f" "$bin/$f" || fail "$f is not the bundle's"
    done
    tr -d '\r' <"$folder/config.ini" | grep -qx 'new=3.0.0.1' || fail "config.ini: $(cat "$folder/config.ini")"
    [[ -z $(find "$folder" -name '*最新版*') ]] || fail "the download was left behind"
    ;;

  server-down)
    # No Update.ini can come and none lies in the folder: nothing is known
    # about a newer version, so the launcher window is the first window.
    form1=$(window_titled "$own_name" "$STEP_S") || fail "no first window with the servers down"
    [[ $(window_size "$form1") == 474x277 ]] || fail "the first window is $(window_size "$form1")"
    [[ ! -e $folder/Update.ini ]] || fail "an Update.ini appeared"
    [[ $(cat "$folder/name.ini") == "$own_name"$'\r' ]] || fail "name.ini holds '$(cat "$folder/name.ini")'"
    ;;

  tool-missing)
    form1=$(window_titled "$own_name" "$STEP_S") || fail "no launcher window"
    xdotool mousemove --window "$form1" 328 204 click 1
    welcome=$(window_titled 提示 "$STEP_S") || fail "no welcome box"
    xdotool windowfocus --sync "$welcome" key Return
    other_box() {
      local id
      for id in $(xdotool search --onlyvisible --name '^提示$'); do
        [[ $id != "$welcome" ]] && return 0
      done
      return 1
    }
    wait_until "$STEP_S" other_box || fail "no error box after the welcome box"
    error_box=$(xdotool search --onlyvisible --name '^提示$' | grep -vx "$welcome" | head -n 1)
    xdotool windowfocus --sync "$error_box" key Return
    wait_until "$STEP_S" launcher_gone || fail "the launcher did not end"
    status=0
    wait "$launcher_pid" || status=$?
    launcher_pid=
    ((status != 0)) || fail "the launcher ended with status 0 although Dremlin is missing"
    ;;

  *)
    fail "unknown scenario"
    ;;
esac

echo "PASS ($scenario): the start-up ended ${start_up_s} s after the test began"
