#!/usr/bin/env bash
# Flood: the real console (BUILD/bin/varnel) against the simulated controller streaming battery
# SMS at a given rate from a site of a given size; prints how many SMS were acknowledged, how
# many were lost, the acknowledgement delays and the longest hold of the window thread while
# the stream ran. Needs the targets varnel, varnel-modem-sim, varnel-tables, varnel-bench-data
# and varnel-stall-probe.
# Usage: bench/flood.sh [--devices N] [--rate SMS_PER_S] [--seconds S] [--build DIR] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 bench/flood.py "$@"
