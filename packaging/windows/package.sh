#!/usr/bin/env bash
# The Windows packages, in build/packages/:
#   tavrin-<version>-windows-x64-setup.exe   a per-user installer (NSIS, no
#                                            administrator), Start menu entry,
#                                            uninstaller
#   tavrin-<version>-windows-x64.zip         the same programs, to unpack anywhere
# Called by scripts/package windows [--check]. With --check the installer is
# run silently under wine in a fresh prefix: the installed dremlin-cli.exe
# makes a badge, Dremlin.exe shows its window, the uninstaller runs, and
# nothing of the install may be left.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/env.sh

version=$(sed -n 's/^project(Tavrin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tavrin-$version-windows-x64
out=$PWD/build/packages
stage=$out/$name

TAVRIN_DEPS_JOBS=${TAVRIN_DEPS_JOBS:-2} scripts/deps windows >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target Dremlin dremlin-cli
mkdir -p "$out"
rm -rf "$stage" "$out/$name-setup.exe" "$out/$name.zip"
mkdir -p "$stage"
for program in Dremlin dremlin-cli; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "build/windows/bin/$program.exe"
done
cat >"$stage/README.txt" <<EOT
Tavrin $version for 64-bit Windows

Dremlin.exe       the avatar tool
dremlin-cli.exe   the same picture work on the command line (dremlin-cli --help)

Both run from this folder as they are; they need nothing else installed.
EOT
sed -i 's/$/\r/' "$stage/README.txt"

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DBIN="$stage" -DICON="$PWD/tool/assets/window.ico" \
  -DOUT="$out/$name-setup.exe" packaging/windows/tavrin.nsi
(cd "$out" && zip -q -r "$name.zip" "$name")
rm -rf "$stage"

echo "Packages:"
echo "  $out/$name-setup.exe ($(stat -c %s "$out/$name-setup.exe") bytes)"
echo "  $out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"

[[ ${1:-} == --check ]] || exit 0

echo "== installing under wine"
prefix=$(mktemp -d /tmp/tavrin-wine-check.XXXXXX)
trap 'WINEPREFIX=$prefix/prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix/prefix HOME=$prefix/home WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
wine wineboot --init </dev/null >/dev/null 2>&1
fail() { echo "package check: $*" >&2; exit 1; }

wine "$out/$name-setup.exe" /S </dev/null
wineserver -w
folder=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs\\Tavrin")
menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Tavrin")
for file in Dremlin.exe dremlin-cli.exe uninstall.exe; do
  [[ -f $folder/$file ]] || fail "$file is not installed in $folder"
done
[[ -f "$menu/头像工具 Dremlin.lnk" ]] || fail "no Start menu entry in $menu"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin' >/dev/null 2>&1 ||
  fail "no uninstall entry in the registry"
echo "installed in $folder"

cp tool/assets/sample-portrait.jpg "$prefix/in.jpg"
wine "$folder/dremlin-cli.exe" badge phone "$(winepath -w "$prefix/in.jpg")" "$(winepath -w "$prefix/out.jpg")" ||
  fail "the installed dremlin-cli.exe badge failed"
[[ $(stat -c %s "$prefix/out.jpg") -eq 30054 ]] || fail "the badge is not a 30054-byte snapshot"
echo "dremlin-cli.exe badge: ok"

cat >"$prefix/show.sh" <<'EOT'
wine "$1" </dev/null >/dev/null 2>&1 &
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tavrin$' | head -n 1)
[[ -n $id ]] || exit 1
xdotool windowfocus --sync "$id" key Escape
wait
EOT
xvfb-run -a -s "-screen 0 1024x768x24" bash "$prefix/show.sh" "$folder/Dremlin.exe" ||
  fail "the installed Dremlin.exe showed no window"
echo "Dremlin.exe window: ok"

wine "$folder/uninstall.exe" /S </dev/null
wineserver -w
[[ ! -e $folder ]] || fail "the uninstaller left $folder: $(ls -A "$folder")"
[[ ! -e $menu ]] || fail "the uninstaller left the Start menu folder"
! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin' >/dev/null 2>&1 ||
  fail "the uninstaller left its registry entry"
echo "uninstalled, nothing left: ok"
