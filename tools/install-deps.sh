#!/usr/bin/env bash
# Installs what building and testing the installer needs on a Debian 12 machine (as root):
# compilers, GoogleTest, OpenSSL, mingw-w64, Wine, Xvfb, Korean fonts and the two locales that
# Wine needs to give a Korean and an English Windows; 7-Zip for the host (to make the test
# archives) and the Windows 7-Zip command-line program "7za.exe" that the test and demo update
# servers hand out, from the npm package 7zip-bin, into $DOVANI_7ZIP_BIN.
#   tools/install-deps.sh --check   exits 0 when everything is already there, installs nothing
set -euo pipefail

# Where the npm package 7zip-bin lives; its win/ia32/7za.exe is what the i686 product unpacks with.
SEVENZIP_PREFIX=/opt/dovani/npm
SEVENZIP_VERSION=5.2.0
DOVANI_7ZIP_BIN="$SEVENZIP_PREFIX/node_modules/7zip-bin"

if [ "${1:-}" = "--check" ]; then
    for tool in cmake g++ python3 openssl x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
        /usr/lib/wine/wine64 wineserver Xvfb xvfb-run import clang-format 7zz npm; do
        command -v "$tool" >/dev/null 2>&1 || exit 1
    done
    [ -f /usr/include/gtest/gtest.h ] && [ -f /usr/include/openssl/evp.h ] || exit 1
    for arch in x86_64 i386; do
        lib="/usr/lib/$arch-linux-gnu"
        [ -f "$lib/libodbc.so.2" ] && [ -f "$lib/odbc/libtdsodbc.so" ] || exit 1
    done
    odbcinst -q -d -n "SQL Server" >/dev/null 2>&1 || exit 1
    for arch in ia32 x64; do
        [ -f "$DOVANI_7ZIP_BIN/win/$arch/7za.exe" ] || exit 1
    done
    # The end-to-end tests build a small library for 32-bit Wine too.
    dpkg -s gcc-multilib >/dev/null 2>&1 || exit 1
    locale -a | grep -qi '^ko_KR.utf8$' && locale -a | grep -qi '^en_US.utf8$' || exit 1
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update
apt-get install -y --no-install-recommends \
    cmake make g++ googletest libgtest-dev libgmock-dev libssl-dev openssl python3 \
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    wine wine32 wine64 xvfb x11-utils xdotool imagemagick fonts-nanum locales clang-format \
    unixodbc odbcinst libodbc2 libodbc2:i386 tdsodbc tdsodbc:i386 \
    7zip gcc-multilib
# Debian's npm only where no npm is there: a Node.js from elsewhere brings its own, and Debian's
# npm package conflicts with it.
command -v npm >/dev/null 2>&1 || apt-get install -y --no-install-recommends npm

# The Windows 7-Zip of the test and demo servers. The 64-bit build's end-to-end tests take its x64
# twin on machines where 32-bit Windows programs cannot start under Wine.
if [ ! -f "$DOVANI_7ZIP_BIN/win/ia32/7za.exe" ] || [ ! -f "$DOVANI_7ZIP_BIN/win/x64/7za.exe" ]; then
    npm install --prefix "$SEVENZIP_PREFIX" --no-audit --no-fund "7zip-bin@$SEVENZIP_VERSION"
fi

# Under Wine the installer's database client reaches SQL Server (the tests' stand-in) through
# unixODBC and FreeTDS, registered under the name of the driver every Windows has.
if ! odbcinst -q -d -n "SQL Server" >/dev/null 2>&1; then
    printf '[SQL Server]\nDescription=FreeTDS as the SQL Server driver of Windows\nDriver=libtdsodbc.so\nSetup=libtdsS.so\n' |
        odbcinst -i -d -r
fi

# Wine gives a Korean Windows under ko_KR.UTF-8; the language check needs an English one too.
for locale in ko_KR.UTF-8 en_US.UTF-8; do
    grep -q "^$locale UTF-8" /etc/locale.gen || echo "$locale UTF-8" >>/etc/locale.gen
done
locale-gen
