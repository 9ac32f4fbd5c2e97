#!/usr/bin/env bash
# ctest fixture: starts or stops the local update server for the Win32 HTTP tests.
#   test-update-server.sh start <folder>   lays out <folder>/http-root, serves it on a free port of
#                                          127.0.0.1 and writes the port to <folder>/update-server.port
#   test-update-server.sh stop <folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
action="$1" folder="$2"
pidfile="$folder/update-server.pid" portfile="$folder/update-server.port"
case "$action" in
start)
    root="$folder/http-root/files"
    mkdir -p "$root"
    printf 'hello world' >"$root/small.txt"
    touch -d '2011-09-01 10:00:01 UTC' "$root/small.txt"
    head -c $((3 * 1024 * 1024)) /dev/urandom >"$root/large.bin"
    printf 'annyeong' >"$root/한글 이름.txt"
    rm -f "$portfile"
    python3 "$here/update-server.py" --root "$folder/http-root" --port-file "$portfile" \
        >"$folder/update-server.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do [ -s "$portfile" ] && exit 0; sleep 0.1; done
    echo "the update server did not start" >&2
    exit 1
    ;;
stop)
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" "$portfile"
    ;;
esac
