#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine on a Korean system, against a local demo
# update server: tools/make-demo-packages.py lays out a small product folder signed with the test
# key, tools/update-server.py serves it on 127.0.0.1, and DOVANI_UPDATE_SERVER points the installer
# there. It runs the test copy of the program (app/testkey/DovaniShopSetup.exe), built from the
# same sources but also trusting the test key (nothing at run time can add a key). It runs the
# i686 build, the program customers get, where 32-bit Wine starts, and the 64-bit build elsewhere.
#
# With a display the window is yours: tick the programs, press "설치". Without one, a private Xvfb
# runs a demo installation driven through the window, saves installer.png (the window) and
# installer-done.png (the completion message) in the build folder and lists the installed files;
# with arguments (such as /UNINSTALL <folder>) it saves a picture of the first window instead.
#   DOVANI_BUILD_TAG=-me tools/run-installer.sh [arguments for the installer]
set -euo pipefail
cd "$(dirname "$0")/.."
# On a fresh machine, first what the build needs (as root).
tools/install-deps.sh --check || bash tools/install-deps.sh
tag="${DOVANI_BUILD_TAG:-}"

preset=win32
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    preset=win64  # this machine cannot start 32-bit programs
fi
dir="build/$preset$tag"
cmake --preset "$preset" -B "$dir" >/dev/null
cmake --build "$dir" -j 2 --target DovaniShopSetupTestKey DovaniDemoControl uidriver SetupDouble \
    SqlToolsLibrary
program="$PWD/$dir/app/testkey/DovaniShopSetup.exe"
export DOVANI_WINEPREFIX="${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-run-$preset}"

# The demo server: a free port of 127.0.0.1, stopped with everything else when this script ends.
server="$PWD/$dir/demo-server"
# SQL Server 2008 R2 is played by the setup double: it leaves the engine's key and tools library
# where a 32-bit program looks for them and records its command line (passwords masked) in
# C:\dovani-doubles of the prefix. 7-Zip is the build of the program's own kind.
if [ "$preset" = win64 ]; then
    sevenzip=x64 program_files='%ProgramFiles(x86)%'
else
    sevenzip=ia32 program_files='%ProgramFiles%'
fi
tools_library="Z:$(cd "$dir/tests/e2e" && pwd)/SQLSVC.DLL"
{
    echo 'record=C:\dovani-doubles\SQLEXPRWT_KOR.txt'
    echo 'mask=/SAPWD='
    echo 'key=HKLM\SOFTWARE\Microsoft\Microsoft SQL Server\100\Tools'
    echo "copy=${tools_library//\//\\}|$program_files\\Microsoft SQL Server\\100\\Tools\\Binn\\SQLSVC.DLL"
} >"$dir/demo-engine-double.txt"
sevenzip_bin="${DOVANI_7ZIP_BIN:-/opt/dovani/npm/node_modules/7zip-bin}"
python3 tools/make-demo-packages.py --root "$server" --control "$dir/tests/e2e/DovaniDemo.ocx" \
    --sevenzip "$sevenzip_bin/win/$sevenzip/7za.exe" --double-program "$dir/tests/e2e/SetupDouble.exe" \
    --double "SQLEXPRWT_x86_KOR.exe=$dir/demo-engine-double.txt" \
    --double "SQLEXPRWT_x64_KOR.exe=$dir/demo-engine-double.txt"
rm -f "$server.port"
python3 tools/update-server.py --root "$server" --port-file "$server.port" >"$server.log" 2>&1 &
server_pid=$!
# The database goes to the SQL Server stand-in, reached under this computer's name on a Windows
# login: FreeTDS takes the port from TDSPORT and, for the login, the GSS-API stand-in preloaded
# into Wine.
computer_address=$(getent hosts "$(hostname | cut -d. -f1)" | awk '{print $1; exit}')
case "$computer_address" in 127.*) ;; *) computer_address=127.0.0.1 ;; esac
rm -f "$server.sql.port" "$dir/demo-sql.record.jsonl"
echo '{"login": "accept"}' >"$server.sql.json"
python3 tools/sql-standin.py --host "$computer_address" --port-file "$server.sql.port" \
    --control "$server.sql.json" --record "$dir/demo-sql.record.jsonl" >"$server.sql.log" 2>&1 &
sql_pid=$!
gss_bits=-m64
[ "$preset" = win32 ] && gss_bits=-m32
cc "$gss_bits" -shared -fPIC -o "$dir/gss_standin.so" tests/e2e/doubles/gss_standin.c
cleanup() {
    WINEPREFIX="$DOVANI_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    kill "$server_pid" "$sql_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$server.port" ] && break; sleep 0.1; done
[ -s "$server.port" ] || { echo "the demo update server did not start" >&2; exit 1; }
export DOVANI_UPDATE_SERVER="http://127.0.0.1:$(cat "$server.port")"
for _ in $(seq 100); do [ -s "$server.sql.port" ] && break; sleep 0.1; done
[ -s "$server.sql.port" ] || { echo "the SQL Server stand-in did not start" >&2; exit 1; }
export TDSPORT="$(cat "$server.sql.port")" TDSVER=7.4 LD_PRELOAD="$PWD/$dir/gss_standin.so"
echo "Running $program ($preset) in $DOVANI_WINEPREFIX against $DOVANI_UPDATE_SERVER"

if [ -n "${DISPLAY:-}" ]; then
    cmake/wine-run.sh "$program" "$@"
    exit
fi
if [ $# -gt 0 ]; then
    # Arguments without a display: a private Xvfb and a picture of the first window or box.
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
    trap 'cleanup; kill "$xvfb" 2>/dev/null || true' EXIT
    cmake/wine-run.sh "$program" "$@" &
    app=$!
    for _ in $(seq 300); do
        if xdotool search --name "DovaniPOS Shop Setup" >/dev/null 2>&1; then break; fi
        if ! kill -0 "$app" 2>/dev/null; then break; fi
        sleep 1
    done
    sleep 2  # let the first paint finish before the picture
    import -window root "$dir/installer.png"
    echo "Screenshot: $dir/installer.png"
    exit
fi
# Wine reports $USER as the Windows user: the engine's setup runs only for the Administrator.
USER=Administrator python3 tests/e2e/program_files_demo.py --with-engine --app "$program" --driver "$PWD/$dir/tests/e2e/uidriver.exe" \
    --wine-run cmake/wine-run.sh --prefix "$DOVANI_WINEPREFIX" --pictures "$PWD/$dir"
