#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's own prefix: a Korean system by default
# (DOVANI_WINE_LOCALE picks another). A 64-bit program runs in a 64-bit prefix, a 32-bit one in a
# 32-bit prefix; the 32-bit one needs a machine that can start 32-bit Linux programs, and reports
# itself skipped (77) elsewhere.
set -u
program="$1"
if [ ! -f "$program" ]; then
    echo "wine-run: no such program: $program" >&2
    exit 1
fi
if od -An -tx1 -j "$(( $(od -An -tu4 -j 60 -N4 "$program") + 4 ))" -N2 "$program" | grep -q '64 86'; then
    arch=win64 loader=/usr/lib/wine/wine64
else
    arch=win32 loader=/usr/lib/wine/wine
fi
export WINEARCH="$arch"
export WINEPREFIX="${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-$arch}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LC_ALL="${DOVANI_WINE_LOCALE:-ko_KR.UTF-8}"
export LANG="$LC_ALL"
if [ "$arch" = win32 ] && ! "$loader" --version >/dev/null 2>&1; then
    echo "skipped: this machine cannot start 32-bit Wine; the win64 preset runs these tests" >&2
    exit 77
fi
if [ -f "$WINEPREFIX/system.reg" ] && ! grep -q "^#arch=$arch" "$WINEPREFIX/system.reg"; then
    echo "wine-run: $WINEPREFIX is not a $arch prefix; give this build a prefix of its own" >&2
    exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$loader" wineboot -i >/dev/null 2>&1
    wineserver -w
fi
exec "$loader" "$@"
