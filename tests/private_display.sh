#!/usr/bin/env bash
# Runs one test command on a private virtual X display of 1024 x 768 at 24
# bits, ended afterwards. Xvfb picks the display number itself (-displayfd)
# and holds it from the moment it names it, so test runs started side by side
# never share a display, as xvfb-run -a's guess can.
#   private_display.sh COMMAND [ARG...]
set -u
number_file=$(mktemp "${TMPDIR:-/tmp}/tavrin-display.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$number_file"' EXIT
# The number is written once the server takes connections.
for _ in $(seq 200); do
  [[ -s $number_file ]] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -s $number_file ]] || { echo "Xvfb named no display within 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number_file")"
"$@"
