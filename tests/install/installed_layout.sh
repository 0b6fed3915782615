#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks what the desktop
# and the launcher rely on: the launcher folder lib/tavrin with the programs,
# config.ini and the skin; the commands in bin/ (wrappers that start the
# programs by their own file names); valid desktop entries and metainfo; the
# icons and man pages.
#   installed_layout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "installed_layout: $*" >&2
  exit 1
}

for f in lib/tavrin/Tavrin lib/tavrin/Dremlin lib/tavrin/Brannet bin/tavrin bin/dremlin bin/dremlin-cli; do
  [[ -x $prefix/$f ]] || fail "$f is missing or not executable"
done
for f in lib/tavrin/config.ini lib/tavrin/VevAzIrorIvi.she \
  share/applications/net.tavrin.Tavrin.desktop share/applications/net.tavrin.Dremlin.desktop \
  share/metainfo/net.tavrin.Tavrin.metainfo.xml share/doc/tavrin/copyright share/doc/tavrin/changelog.gz \
  share/man/man1/tavrin.1.gz share/man/man1/dremlin.1.gz share/man/man1/dremlin-cli.1.gz; do
  [[ -f $prefix/$f ]] || fail "$f is missing"
done
for size in 16 22 24 32 48 64 128 256; do
  for app in net.tavrin.Tavrin net.tavrin.Dremlin; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$app.png
    [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x$size" ]] || fail "$icon is not a ${size}x$size picture"
  done
done
# Nothing but the launcher folder's own files lands beside the programs, and
# nothing of the launcher folder in bin/.
[[ $(ls "$prefix/lib/tavrin" | tr '\n' ' ') == "Brannet Dremlin Tavrin VevAzIrorIvi.she config.ini release-serial " ]] ||
  fail "lib/tavrin holds: $(ls "$prefix/lib/tavrin" | tr '\n' ' ')"
[[ $(ls "$prefix/bin" | tr '\n' ' ') == "dremlin dremlin-cli tavrin " ]] || fail "bin holds: $(ls "$prefix/bin" | tr '\n' ' ')"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "a desktop entry is not valid"
appstreamcli validate --no-net "$prefix"/share/metainfo/net.tavrin.Tavrin.metainfo.xml >/dev/null ||
  fail "the metainfo is not valid"

# The wrappers start the real programs, found from wherever bin/ lies, also
# through a link to the wrapper.
"$prefix/bin/dremlin-cli" --version | grep -qx "dremlin-cli [0-9.]*" || fail "dremlin-cli --version"
ln -s "$prefix/bin/tavrin" "$prefix/linked-tavrin"
sed -n 's/^exec "\(.*\)" "\$@"$/\1/p' "$prefix/bin/tavrin" | grep -q 'lib/tavrin/Tavrin' || fail "bin/tavrin does not start lib/tavrin/Tavrin"
resolved=$(bash -c 'readlink -f "$0"' "$prefix/linked-tavrin")
[[ $resolved == "$prefix/bin/tavrin" ]] || fail "a link to bin/tavrin resolves to $resolved"
echo "installed layout: ok"
