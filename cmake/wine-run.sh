#!/usr/bin/env bash
# Runs one Windows test program under Wine in the project's own prefix.
# A Korean system by default; set DOVANI_WINE_LOCALE to run another.
set -u
export WINEPREFIX="${WINEPREFIX:-${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-${WINEARCH:-win32}}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LC_ALL="${DOVANI_WINE_LOCALE:-ko_KR.UTF-8}"
export LANG="$LC_ALL"
export WINEARCH="${WINEARCH:-win32}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
exec wine "$@"
