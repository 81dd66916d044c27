#!/usr/bin/env bash
# Configures and builds into build/: the targets named in VARNEL_TARGETS (separated by blanks),
# else everything. Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_WERROR=ON "$@"
targets=()
for target in ${VARNEL_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
