#!/usr/bin/env bash
# Builds what it runs (the console, the simulated controller, the language file) and starts the
# console from build/bin. Unless the settings file there names a port other than COM1, the
# simulated controller is started on COM1 first, so the console has a live controller at once;
# type its commands (help lists them) here while the console runs. Arguments go to the
# simulator, e.g. scripts/run.sh --answer 0888000002=fail --answer 0888000003=silent
set -euo pipefail
cd "$(dirname "$0")/.."
echo "run.sh: building the console, the simulated controller and the language file only;" \
    "scripts/test.sh builds the tests, tools and benchmarks. 'cmake --install build --prefix DIR'" \
    "installs what was built."
VARNEL_TARGETS="varnel varnel-modem-sim varnel_language_files" scripts/build.sh
cd build/bin

settings=varnel.ini
# The port the console will use: section [Port], key COM, as the console reads them (letter case
# ignored, decimal or 0x hexadecimal); no file means a first start, which we point at COM1.
port=1
if [[ -f $settings ]]; then
    port=$(awk -F= '
        /^[ \t]*\[/ { section = tolower($0); gsub(/[][ \t\r]/, "", section); next }
        section == "port" {
            key = tolower($1); gsub(/[ \t\r]/, "", key)
            if (key == "com") { value = $2; gsub(/[ \t\r]/, "", value) }
        }
        END { print value }' "$settings")
    [[ $port =~ ^0[xX][0-9a-fA-F]+$ ]] && port=$((port))
    [[ $port =~ ^[0-9]+$ ]] || port=0
    port=$((10#$port))
else
    printf '[Port]\r\nCOM=1\r\n' > "$settings"
fi

if [[ $port -ne 1 ]]; then
    [[ $port -eq 0 ]] && echo "run.sh: $settings names no port; choose one in the settings window."
    [[ $# -gt 0 ]] && echo "run.sh: the console uses COM$port, not the simulator; its options are unused."
    exec ./varnel
fi

mkdir -p ports
# The simulator takes commands from the terminal; without one it just runs.
input=(--no-input)
[[ -t 0 ]] && input=()
exec 3<&0
./varnel-modem-sim --link ports/COM1 "${input[@]}" "$@" <&3 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [[ -e ports/COM1 ]] && break
    kill -0 "$sim" 2>/dev/null || { echo "run.sh: the simulated controller did not start" >&2; exit 1; }
    sleep 0.1
done
./varnel
