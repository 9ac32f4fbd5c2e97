#!/usr/bin/env bash
# Installs what building and testing the installer needs on a Debian 12 machine (as root):
# compilers, GoogleTest, OpenSSL, mingw-w64, Wine, Xvfb, Korean fonts and the two locales that
# Wine needs to give a Korean and an English Windows.
#   tools/install-deps.sh --check   exits 0 when everything is already there, installs nothing
set -euo pipefail

if [ "${1:-}" = "--check" ]; then
    for tool in cmake g++ python3 openssl x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
        /usr/lib/wine/wine64 wineserver Xvfb xvfb-run import clang-format; do
        command -v "$tool" >/dev/null 2>&1 || exit 1
    done
    [ -f /usr/include/gtest/gtest.h ] && [ -f /usr/include/openssl/evp.h ] || exit 1
    for arch in x86_64 i386; do
        lib="/usr/lib/$arch-linux-gnu"
        [ -f "$lib/libodbc.so.2" ] && [ -f "$lib/odbc/libtdsodbc.so" ] || exit 1
    done
    odbcinst -q -d -n "SQL Server" >/dev/null 2>&1 || exit 1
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
    unixodbc odbcinst libodbc2 libodbc2:i386 tdsodbc tdsodbc:i386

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
