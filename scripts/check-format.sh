#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree differs from what .clang-format makes of
# it. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
    exec "$format" -i "${files[@]}"
fi
if ! report=$("$format" --dry-run --Werror "${files[@]}" 2>&1); then
    grep -E '^[^ ]+: error:' <<<"$report" | cut -d: -f1 | sort -u \
        | sed 's/^/check-format: not formatted: /' >&2
    echo "check-format: run scripts/check-format.sh --fix" >&2
    exit 1
fi
