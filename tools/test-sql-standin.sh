#!/usr/bin/env bash
# ctest fixture: starts or stops the SQL Server stand-in for the Win32 database client tests.
#   test-sql-standin.sh start <folder>   serves on a free port of 127.0.0.1 and writes the port to
#                                        <folder>/sql-standin.port; the tests steer it through
#                                        <folder>/sql-standin.control.json and read what it saw in
#                                        <folder>/sql-standin.record.jsonl
#   test-sql-standin.sh stop <folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
action="$1" folder="$2"
pidfile="$folder/sql-standin.pid" portfile="$folder/sql-standin.port"
case "$action" in
start)
    rm -f "$portfile" "$folder/sql-standin.control.json" "$folder/sql-standin.record.jsonl"
    python3 "$here/sql-standin.py" --port-file "$portfile" \
        --control "$folder/sql-standin.control.json" --record "$folder/sql-standin.record.jsonl" \
        >"$folder/sql-standin.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do [ -s "$portfile" ] && exit 0; sleep 0.1; done
    echo "the SQL Server stand-in did not start" >&2
    exit 1
    ;;
stop)
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" "$portfile"
    ;;
esac
