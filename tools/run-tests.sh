#!/usr/bin/env bash
# Builds and tests everything: the Linux host tests; the i686 Windows program, the one customers
# get, with its Wine adapter tests and end-to-end tests in 32-bit prefixes (reported skipped where
# 32-bit Wine cannot start); and the same sources built for x86_64 under 64-bit Wine: its adapter
# tests, and the end-to-end scenarios that a 64-bit Windows alone shows, or all of them where the
# i686 build cannot run. Ends with "N passed, N failed, N skipped".
#   DOVANI_BUILD_TAG=-me tools/run-tests.sh   builds in build/<preset>-me instead of build/<preset>
set -uo pipefail
cd "$(dirname "$0")/.."
# On a fresh machine, first what the build needs (as root).
tools/install-deps.sh --check || bash tools/install-deps.sh
tag="${DOVANI_BUILD_TAG:-}"
jobs="${DOVANI_JOBS:-2}"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
broken=0

run_preset() {
    local preset="$1" dir="build/$1$tag"
    echo "=== $preset: configure and build in $dir"
    if ! cmake --preset "$preset" -B "$dir" >"$results/$preset-configure.log" 2>&1; then
        cat "$results/$preset-configure.log"
        echo "=== $preset: configuration failed"
        broken=$((broken + 1))
        return
    fi
    if ! cmake --build "$dir" -j "$jobs"; then
        echo "=== $preset: build failed"
        broken=$((broken + 1))
        return
    fi
    echo "=== $preset: tests"
    ctest --test-dir "$dir" --output-on-failure --output-junit "$results/$preset.xml" || true
}

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "=== 32-bit Wine starts here: the i686 build runs the Wine and end-to-end tests"
else
    echo "=== 32-bit Wine cannot start here: the x86_64 build runs the Wine and end-to-end tests"
fi
run_preset host
run_preset win32
run_preset win64

python3 - "$results" "$broken" <<'PY'
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

passed = failed = skipped = 0
for report in sorted(Path(sys.argv[1]).glob("*.xml")):
    for case in ET.parse(report).getroot().iter("testcase"):
        if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped += 1
        elif case.get("status") == "fail" or case.find("failure") is not None:
            failed += 1
        else:
            passed += 1
failed += int(sys.argv[2])  # a preset that did not build counts as a failure
print(f"{passed} passed, {failed} failed, {skipped} skipped")
sys.exit(1 if failed else 0)
PY
