#!/usr/bin/env bash
# Soak: the real console (build/bin) against the simulated controller for MINUTES, with a random
# SMS stream, the simulator away now and then, periodic tests, and the console stopped by
# SIGTERM and SIGKILL and started again; then checks that every acknowledged SMS is in the Event
# log once and in order, and prints the trend of memory, open files and threads. Everything runs
# in a temporary folder of its own (kept when a check fails). Needs the targets varnel,
# varnel-modem-sim and varnel-tables.
# Usage: scripts/soak.sh MINUTES [--build DIR] [--seed N] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/soak.py "$@"
