#!/usr/bin/env bash
# Installs the suite's .deb on this (fresh, as root) Debian system with its
# dependencies from Debian, then uses it as an ordinary account would, one
# that cannot write the launcher folder /usr/lib/tavrin:
#   dremlin-cli badge on a picture; Dremlin's window shows; Tavrin's window
#   shows and its files land in ~/.local/state/tavrin, none in /usr/lib/tavrin.
#   check_installed.sh PATH/TO/tavrin_<version>_<arch>.deb
set -euo pipefail
deb=$(readlink -f "$1")
picture=$(readlink -f tool/assets/sample-portrait.jpg)

fail() {
  echo "check_installed: $*" >&2
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "$deb" >/dev/null
# Only what the check itself needs: a virtual display and a window finder.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' tavrin)"

# A system's root folder is open to every account; a freshly unpacked one
# may not be yet.
[[ $(stat -c %a /) == 755 ]] || chmod 755 /

user=tavrin-check
id "$user" >/dev/null 2>&1 || useradd --create-home "$user"
home=$(getent passwd "$user" | cut -d: -f6)
work=$(runuser -u "$user" -- mktemp -d)

# As the user: the command line, then each program under its own Xvfb.
runuser -u "$user" -- dremlin-cli --version
runuser -u "$user" -- dremlin-cli badge phone "$picture" "$work/badged.bmp" ||
  fail "dremlin-cli badge failed"
[[ $(stat -c %s "$work/badged.bmp") -eq 30054 ]] || fail "the badged picture is not a 30,054-byte snapshot"
echo "dremlin-cli badge: ok"

# Starts COMMAND as the user on a virtual display and waits (bounded) for a
# visible window titled TITLE; the program is ended afterwards.
window_shows() {
  local title=$1 command=$2
  runuser -u "$user" -- env HOME="$home" QTWEBENGINE_DISABLE_SANDBOX=1 \
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
      "$1" >"$HOME/program.log" 2>&1 &
      program=$!
      found=1
      # Asked again until the deadline: a window that closes while xdotool
      # reads it makes one search fail, not the wait.
      deadline=$((SECONDS + 120))
      while ((SECONDS < deadline)); do
        if xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -q .; then found=0; break; fi
        sleep 0.2
      done
      kill "$program" 2>/dev/null
      wait "$program" 2>/dev/null
      [[ $found -eq 0 ]] || cat "$HOME/program.log" >&2
      exit $found' bash "$command" "$title"
}

window_shows Tavrin dremlin || fail "Dremlin's window did not show"
echo "Dremlin window: ok"

before=$(ls -A /usr/lib/tavrin | sort | tr '\n' ' ')
window_shows Tavrin tavrin || fail "Tavrin's window did not show"
echo "Tavrin window: ok"
state=$home/.local/state/tavrin
[[ -f $state/name.ini ]] || fail "no name.ini in $state"
[[ $(head -c 6 "$state/name.ini") == Tavrin ]] || fail "name.ini holds '$(cat "$state/name.ini")'"
[[ $(stat -c %a "$state") == 700 ]] || fail "$state has mode $(stat -c %a "$state"), not 700"
after=$(ls -A /usr/lib/tavrin | sort | tr '\n' ' ')
[[ $before == "$after" ]] || fail "the launcher folder changed: $before -> $after"
echo "Tavrin's files in $state: $(ls -A "$state" | tr '\n' ' ')"
echo "check_installed: all passed"
