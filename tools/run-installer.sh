#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine on a Korean system. This machine runs the
# 64-bit build when 32-bit Wine cannot start here; without a display it runs under Xvfb and saves
# a screenshot of the window as installer.png in the build folder.
#   DOVANI_BUILD_TAG=-me tools/run-installer.sh [arguments for the installer]
set -euo pipefail
cd "$(dirname "$0")/.."
tag="${DOVANI_BUILD_TAG:-}"

preset=win32
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    preset=win64
fi
dir="build/$preset$tag"
cmake --preset "$preset" -B "$dir" >/dev/null
cmake --build "$dir" -j 2 --target DovaniShopSetup
program="$PWD/$dir/app/DovaniShopSetup.exe"
export DOVANI_WINEPREFIX="${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-run-$preset}"
echo "Running $program ($preset) in $DOVANI_WINEPREFIX"

if [ -n "${DISPLAY:-}" ]; then
    trap 'WINEPREFIX="$DOVANI_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true' EXIT
    cmake/wine-run.sh "$program" "$@"
    exit
fi

# No display: a private Xvfb, the window's picture once it is up, then the program ends.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
cleanup() {
    WINEPREFIX="$DOVANI_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
cmake/wine-run.sh "$program" "$@" &
app=$!
# Wait for the window (or a message box) to appear, up to five minutes for a first prefix.
for _ in $(seq 300); do
    if xdotool search --name "DovaniPOS Shop Setup" >/dev/null 2>&1; then break; fi
    if ! kill -0 "$app" 2>/dev/null; then break; fi
    sleep 1
done
sleep 2  # let the first paint finish before the picture
import -window root "$dir/installer.png"
echo "Screenshot: $dir/installer.png"
