#!/usr/bin/env bash
# Fails when a C or C++ source has drifted from the project's .clang-format.
#   tools/check-format.sh         lists the files that drifted (exit 1 when any did)
#   tools/check-format.sh --fix   formats them in place
set -uo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
fix=0
[ "${1:-}" = "--fix" ] && fix=1
mapfile -d '' sources < <(find . \( -name build -o -name .git \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
if [ "$fix" = 1 ]; then
    "$clang_format" -i "${sources[@]}"
    exit
fi
drifted=0
for file in "${sources[@]}"; do
    if ! "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "${file#./}: differs from .clang-format (tools/check-format.sh --fix)"
        drifted=$((drifted + 1))
    fi
done
[ "$drifted" = 0 ] && echo "${#sources[@]} sources follow .clang-format"
exit $((drifted > 0))
