#!/usr/bin/env bash
# Benchmark (not a test): fetches a set of large files from the local update server once with the
# installer's download code (the 64-bit Windows build under Wine, with its index check) and once
# with curl, then prints both times, their ratio and the installer's peak memory. It runs twice,
# with files of the full size and of a quarter of it, to show whether the peak memory grows with
# the file size.
#   tools/bench-download.sh [number of files] [megabytes per file]      (default: 3 files, 128 MB)
# DOVANI_BUILD_TAG=-name builds in build/win64-name; DOVANI_WINEPREFIX picks the Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-3}"
megabytes="${2:-128}"
build="build/win64${DOVANI_BUILD_TAG:--bench}"
export DOVANI_WINEPREFIX="${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-bench-win64}"

cmake --preset win64 -B "$build" >/dev/null
cmake --build "$build" -j 2 --target bench-download >/dev/null
program="$PWD/$build/tools/bench/bench-download.exe"

work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    WINEPREFIX="$DOVANI_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# One signed folder per file size, as the publisher's tool lays it out (signed with the test key
# that the 64-bit build trusts).
publish() {  # <folder> <megabytes>
    local folder="$1" size="$2" names=()
    mkdir -p "$folder"
    for i in $(seq "$count"); do
        head -c $((size * 1024 * 1024)) /dev/urandom >"$folder/bench$i.bin"
        names+=("bench$i.bin")
    done
    (cd "$folder" && for name in "${names[@]}"; do
        printf '%s %s %s\n' "$(sha256sum "$name" | cut -d' ' -f1)" "$(stat -c %s "$name")" "$name"
    done) >"$folder/FileIndex.sha256"
    openssl dgst -sha256 -sign tools/testkeys/test-private.pem \
        -out "$folder/FileIndex.sha256.sig" "$folder/FileIndex.sha256"
}
quarter=$((megabytes / 4 > 0 ? megabytes / 4 : 1))
publish "$work/root/full" "$megabytes"
publish "$work/root/quarter" "$quarter"

python3 tools/update-server.py --root "$work/root" --port-file "$work/port" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

names() { for i in $(seq "$count"); do printf 'bench%s.bin ' "$i"; done; }

run() {  # <folder> <megabytes>
    local folder="$1" size="$2" url="http://127.0.0.1:$port/$1/"
    local curl_dir="$work/curl-$folder" wine_dir="$work/wine-$folder" args=()
    mkdir -p "$curl_dir" "$wine_dir"
    for name in $(names); do args+=(-o "$curl_dir/$name" "$url$name"); done
    local start end
    start=$(date +%s.%N)
    curl -sf "${args[@]}"
    end=$(date +%s.%N)
    local curl_seconds
    curl_seconds=$(echo "$end - $start" | bc)

    local target
    target=$(WINEPREFIX="$DOVANI_WINEPREFIX" /usr/lib/wine/wine64 winepath -w "$wine_dir" 2>/dev/null)
    start=$(date +%s.%N)
    # shellcheck disable=SC2046
    local report
    report=$(cmake/wine-run.sh "$program" "$url" "$target" $(names) | tr -d '\r')
    end=$(date +%s.%N)
    local wine_wall installer_seconds peak
    wine_wall=$(echo "$end - $start" | bc)
    installer_seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$report")
    peak=$(sed -n 's/.*peak_bytes=\([0-9]*\).*/\1/p' <<<"$report")
    cmp -s "$curl_dir/bench1.bin" "$wine_dir/bench1.bin" || echo "warning: the two copies differ"
    printf '%s x %s MB: curl %.2f s, installer %.2f s (%.2f s with the Wine start), ratio %.2f, installer peak memory %d MB\n' \
        "$count" "$size" "$curl_seconds" "$installer_seconds" "$wine_wall" \
        "$(echo "$installer_seconds / $curl_seconds" | bc -l)" $((peak / 1024 / 1024))
    [[ "$report" == *"fetched=$count of $count"* ]] || echo "warning: $report"
}

# A first Wine start in a fresh prefix takes long; do it before any time is taken.
cmake/wine-run.sh "$program" >/dev/null 2>&1 || true
run quarter "$quarter"
run full "$megabytes"
