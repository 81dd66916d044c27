#!/usr/bin/env bash
# Builds and starts the console from build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build/bin
exec ./varnel
