#!/usr/bin/env bash
# Runs one test command with HOME and the XDG folders in a fresh private
# folder, removed afterwards, so no test reads or writes the real home
# folder (Qt's file dialog settings, WebEngine's profile, our state folder).
#   private_home.sh COMMAND [ARG...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/config" "$home/state" "$home/cache" "$home/data" "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
  XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime
"$@"
