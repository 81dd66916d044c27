#!/usr/bin/env bash
# Times the real console from execve to the first show of its main window and to the end of the
# start-up that follows it, with no data files and with the files of a grown site, and reads its
# CPU time and resident memory when start-up is done.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (defaults: build, 7)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-7}
probe=$build/bench/libvarnel-startup-probe.so
for needed in "$build/bin/varnel" "$build/bench/varnel-bench-data" "$probe"; do
    [[ -e $needed ]] || {
        echo "missing $needed: build varnel varnel-bench-data varnel-startup-probe" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One program folder per data set: a copy of the console, its language file, the data.
prepare() {
    local dir=$work/$1
    mkdir -p "$dir/run"
    cp "$build/bin/varnel" "$dir/"
    cp "$build"/bin/*.lng "$dir/" 2>/dev/null || true
    if [[ $1 == full ]]; then
        "$build/bench/varnel-bench-data" "$dir" \
            "${CLIENTS:-10000}" "${DEVICES:-2000}" "${LOGROWS:-30000}"
        # "Devices.bin" lives in the working directory.
        mv "$dir/Devices.bin" "$dir/run/"
    fi
}

measure() {
    local dir=$work/$1
    # A runtime folder of our own: no hand-over to a console already running on this desktop.
    mkdir -p "$work/xdg-$1"
    chmod 700 "$work/xdg-$1"
    local start line
    start=$(date +%s%N)
    lines=$(cd "$dir/run" && XDG_RUNTIME_DIR=$work/xdg-$1 QT_QPA_PLATFORM=offscreen \
        LD_PRELOAD=$probe "$dir/varnel" 2>&1 >/dev/null | grep '^startup-probe' || true)
    local shown ready
    shown=$(grep ' shown ' <<<"$lines" || true)
    ready=$(grep ' ready ' <<<"$lines" || true)
    [[ -n $shown && -n $ready ]] || { echo "no first show or start-up end seen for $1" >&2; exit 1; }
    local shownAt readyAt cpu rss peak
    shownAt=$(sed -E 's/.*at_ns=([0-9]+).*/\1/' <<<"$shown")
    readyAt=$(sed -E 's/.*at_ns=([0-9]+).*/\1/' <<<"$ready")
    cpu=$(sed -E 's/.*cpu_ms=([0-9.]+).*/\1/' <<<"$ready")
    rss=$(sed -E 's/.*rss=([0-9]+).*/\1/' <<<"$ready")
    peak=$(sed -E 's/.*peak=([0-9]+).*/\1/' <<<"$ready")
    echo "$1 $(( (shownAt - start) / 1000 )) $cpu $rss $peak $(( (readyAt - start) / 1000 ))"
}

prepare empty
prepare full
results=$work/results
for ((i = 0; i < runs; i++)); do
    measure empty >>"$results"
    measure full >>"$results"
done

# Median of one column (2 first show us, 3 CPU ms, 4 resident kB, 5 peak kB, 6 start-up done us)
# for one data set; CPU and memory are read when start-up is done.
median() {
    awk -v set="$1" -v col="$2" '$1 == set { print $col }' "$results" | sort -n |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf "%-6s %10s %10s %8s %9s %9s   (medians of %d runs)\n" \
    data shown_ms ready_ms cpu_ms rss_kB peak_kB "$runs"
for set in empty full; do
    printf "%-6s %10.1f %10.1f %8s %9s %9s\n" "$set" \
        "$(median "$set" 2 | awk '{ print $1 / 1000 }')" "$(median "$set" 6 | awk '{ print $1 / 1000 }')" \
        "$(median "$set" 3)" "$(median "$set" 4)" "$(median "$set" 5)"
done
ratio() { awk -v f="$(median full "$1")" -v e="$(median empty "$1")" 'BEGIN { print f / e }'; }
printf "full/empty: first show %.2f, start-up done %.2f, CPU %.2f\n" "$(ratio 2)" "$(ratio 6)" \
    "$(ratio 3)"
