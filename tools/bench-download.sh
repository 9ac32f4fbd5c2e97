#!/usr/bin/env bash
# Benchmark (not a test): what a user waits for while program files arrive. A set of large files
# is fetched from the local update server once with the installer's own code (transfer, signed
# index check, copy into a destination folder) and once with curl to a file, `openssl dgst
# -sha256` and `cp` on the same files in the same run. It prints both times, their ratio and the
# installer's peak memory, for files of the full size and of a quarter of it: the peak memory
# must not grow with the file size.
#   tools/bench-download.sh [number of files] [megabytes per file]      (default: 3 files, 128 MB)
# The product's i686 build runs where 32-bit Wine starts; elsewhere the 64-bit build stands in.
# DOVANI_BUILD_TAG=-name builds in build/<preset>-name; DOVANI_WINEPREFIX picks the Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-3}"
megabytes="${2:-128}"
preset=win32 loader=/usr/lib/wine/wine
if ! "$loader" --version >/dev/null 2>&1; then preset=win64 loader=/usr/lib/wine/wine64; fi
build="build/$preset${DOVANI_BUILD_TAG:--bench}"
export DOVANI_WINEPREFIX="${DOVANI_WINEPREFIX:-$HOME/.wine-dovani-bench-$preset}"

# The benchmark's folders are signed with the test key, which a release build never trusts.
cmake --preset "$preset" -B "$build" \
    -DDOVANI_UPDATE_PUBLIC_KEYS="tools/keys/release-public.pem;tools/testkeys/test-public.pem" >/dev/null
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

# One signed folder per file size, as the publisher's tool lays it out.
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
now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc; }

# curl, the digest of each file, the copy into the destination: the same work the installer does.
baseline() {  # <url> <working folder> <destination folder>
    local url="$1" dir="$2" dest="$3" args=()
    for name in $(names); do args+=(-o "$dir/$name" "$url$name"); done
    curl -sf "${args[@]}"
    for name in $(names); do openssl dgst -sha256 "$dir/$name" >/dev/null; done
    for name in $(names); do cp "$dir/$name" "$dest/$name"; done
}

run() {  # <folder> <megabytes>
    local folder="$1" size="$2" url="http://127.0.0.1:$port/$1/"
    local base="$work/base-$folder" inst="$work/inst-$folder"
    mkdir -p "$base/src" "$base/dest" "$inst/src" "$inst/dest"
    sync
    local start end base_seconds
    start=$(now)
    baseline "$url" "$base/src" "$base/dest"
    end=$(now)
    base_seconds=$(seconds "$start" "$end")

    local src dest report
    src=$(WINEPREFIX="$DOVANI_WINEPREFIX" "$loader" winepath -w "$inst/src" 2>/dev/null | tr -d '\r')
    dest=$(WINEPREFIX="$DOVANI_WINEPREFIX" "$loader" winepath -w "$inst/dest" 2>/dev/null | tr -d '\r')
    sync
    # shellcheck disable=SC2046
    report=$(cmake/wine-run.sh "$program" "$url" "$src" "$dest" $(names) | tr -d '\r')
    local download copy peak total
    download=$(sed -n 's/.*download_seconds=\([0-9.]*\).*/\1/p' <<<"$report")
    copy=$(sed -n 's/.*copy_seconds=\([0-9.]*\).*/\1/p' <<<"$report")
    peak=$(sed -n 's/.*peak_bytes=\([0-9]*\).*/\1/p' <<<"$report")
    total=$(echo "$download + $copy" | bc)
    cmp -s "$base/dest/bench1.bin" "$inst/dest/bench1.bin" || echo "warning: the two copies differ"
    printf '%s x %s MB (%s): curl+openssl+cp %.2f s, installer %.2f s (download and check %.2f s, copy %.2f s), ratio %.2f, installer peak memory %d MB\n' \
        "$count" "$size" "$preset" "$base_seconds" "$total" "$download" "$copy" \
        "$(echo "$total / $base_seconds" | bc -l)" $((peak / 1024 / 1024))
    [[ "$report" == *"fetched=$count copied=$count of $count"* ]] || echo "warning: $report"
    rm -rf "$base" "$inst"
}

# A first Wine start in a fresh prefix takes long; do it before any time is taken.
cmake/wine-run.sh "$program" >/dev/null 2>&1 || true
run quarter "$quarter"
run full "$megabytes"
