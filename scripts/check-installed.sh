#!/usr/bin/env bash
# Installs the built Debian package as a technician would (dpkg -i, then apt-get for whatever it
# still needs) and starts the installed console with a fresh home and no display: as an
# ordinary user (nobody), once on a first start and once connected to the simulated controller,
# and once as root. Each start must keep its files under $XDG_DATA_HOME/varnel and write
# nothing under /usr, and end cleanly on SIGTERM. Purges the package at the end; refuses to run
# where varnel is installed already. Needs root (CI runs as root; elsewhere it asks sudo).
# Usage: scripts/check-installed.sh [PACKAGE.deb]   (default: build-deb/varnel_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls build-deb/varnel_*.deb)}")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
user=nobody
group=$(id -gn "$user")

fail() {
    echo "check-installed.sh: $*" >&2
    exit 1
}

if dpkg-query -W -f='${Status}' varnel 2>/dev/null | grep -q 'install ok installed'; then
    fail "varnel is installed on this machine already; this check installs and purges its own"
fi

work=$(mktemp -d)
installed=0
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        $sudo kill "$pid" 2>/dev/null || true
    done
    if [ "$installed" -eq 1 ]; then
        $sudo dpkg --purge varnel >/dev/null
    fi
    $sudo rm -rf "$work"
}
trap cleanup EXIT

echo "== dpkg -i $deb"
installed=1
if ! $sudo dpkg -i "$deb"; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -f -y --no-install-recommends
fi
dpkg-query -W -f='${Status}\n' varnel | grep -q 'install ok installed' || fail "not installed"
[ "$(command -v varnel)" = /usr/bin/varnel ] || fail "varnel is not /usr/bin/varnel on PATH"
varnel --version
touch "$work/installed"

# Homes of their own, as a fresh login would have them, each with its runtime folder.
chmod 755 "$work"
home=$work/home
data=$home/.local/share/varnel
roothome=$work/root
$sudo mkdir -m 700 "$home" "$home/.runtime" "$roothome" "$roothome/.runtime"
$sudo chown -R "$user:$group" "$home"

# A command started in the home folder as a menu would, with a fresh session's environment and
# no display; every program on the way execs the next, so the last one keeps the process id.
enter_home=(sh -c 'cd "$HOME" && exec "$0" "$@"')
as_user=($sudo setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin
    HOME="$home" XDG_RUNTIME_DIR="$home/.runtime" QT_QPA_PLATFORM=offscreen "${enter_home[@]}")
as_root=($sudo env -i PATH=/usr/bin:/bin HOME="$roothome" XDG_RUNTIME_DIR="$roothome/.runtime"
    QT_QPA_PLATFORM=offscreen "${enter_home[@]}")

# run_console OUTPUT SECONDS DATA_FOLDER COMMAND...: starts the installed console after
# COMMAND, waits until its start-up has run (its run marker is in DATA_FOLDER), lets it work for
# SECONDS, and stops it with SIGTERM: it must end with exit code 0, its marker gone.
run_console() {
    local said=$1 seconds=$2 folder=$3
    shift 3
    "$@" varnel >"$said" 2>&1 &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do
        $sudo test -e "$folder/varnel.run" && break
        $sudo kill -0 "$pid" 2>/dev/null || { cat "$said"; fail "the console ended at start"; }
        sleep 0.2
    done
    $sudo test -e "$folder/varnel.run" || { cat "$said"; fail "the console did not start up"; }
    sleep "$seconds"
    $sudo kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    [ "$code" -eq 0 ] || { cat "$said"; fail "the console ended with $code after SIGTERM"; }
    ! $sudo test -e "$folder/varnel.run" || fail "varnel.run is left after a clean stop"
}

# Nothing written beside the programs or the language file since the package was installed.
check_usr_untouched() {
    local written
    written=$(find /usr/bin /usr/share/varnel -newer "$work/installed" -print)
    [ -z "$written" ] || fail "written under /usr: $written"
    written=$($sudo dpkg --verify varnel)
    [ -z "$written" ] || fail "files of the package changed: $written"
}

echo "== first start as $user, HOME=$home"
run_console "$work/first.txt" 3 "$data" "${as_user[@]}"
cat "$work/first.txt"
grep -qxF "<6>varnel: the program's folder is not writable; files are kept in $data (new: nothing was copied into it)" \
    "$work/first.txt" || fail "the console did not say where its files are"
! grep -q '^<3>' "$work/first.txt" || fail "a first start showed errors"
$sudo ls -l "$data"
for name in varnel.ini Log.dbt trace.txt varnel.lock; do
    $sudo test -f "$data/$name" || fail "no $name in $data"
done
[ "$($sudo stat -c %U "$data/varnel.ini")" = "$user" ] || fail "varnel.ini is not the user's"
check_usr_untouched

echo "== a later start, connected to the simulated controller on COM200"
$sudo sed -i 's/^COM=.*\r$/COM=200\r/' "$data/varnel.ini"
$sudo grep -q $'^COM=200\r$' "$data/varnel.ini" || fail "could not set the port in varnel.ini"
mkfifo "$work/sim.in"
"${as_user[@]}" varnel-modem-sim --link "$data/ports/COM200" <"$work/sim.in" >"$work/sim.out" 2>&1 &
pids+=("$!")
exec 3>"$work/sim.in"
for _ in $(seq 50); do
    $sudo test -L "$data/ports/COM200" && break
    sleep 0.1
done
# The serial port's lock file (/var/lock/LCK..<device>) outlives a console that was killed, as
# some tests before this one do as root; in the sticky /var/lock a stale one of another user's
# blocks the open. The device is a pseudo-terminal that was free before the simulator took it.
device=$($sudo readlink "$data/ports/COM200")
device=${device#/dev/}
lock=/var/lock/LCK..${device//\//_}
if [ -e "$lock" ]; then
    holder=$(head -n 1 "$lock")
    ! $sudo kill -0 "$holder" 2>/dev/null || fail "$lock is held by process $holder"
    echo "removing the stale $lock of process $holder"
    $sudo rm -f "$lock"
fi
# An SMS from a sender nobody registered, once the console has connected: acknowledged only.
(
    for _ in $(seq 100); do
        grep -qx '< V' "$work/sim.out" && break
        sleep 0.1
    done
    echo "sms +359777000001 020" >&3
) &
pids+=("$!")
run_console "$work/later.txt" 5 "$data" "${as_user[@]}"
exec 3>&-
cat "$work/later.txt"
grep -qx '<6>varnel: COM200 connected' "$work/later.txt" || fail "the console did not connect"
grep -qx '< X' "$work/sim.out" || { cat "$work/sim.out"; fail "the SMS was not acknowledged"; }
log=$("${as_user[@]}" varnel-tables show "$data/Log.dbt")
grep -q 'Връзка с GSM модул' <<<"$log" || fail "the Event log has no connect entry"
echo "$log" | tail -n 5
check_usr_untouched

echo "== a start by root, who may write into /usr/bin"
run_console "$work/root.txt" 3 "$roothome/.local/share/varnel" "${as_root[@]}"
cat "$work/root.txt"
$sudo test -f "$roothome/.local/share/varnel/varnel.ini" || fail "root's start kept no settings"
check_usr_untouched

echo "== dpkg --purge varnel"
$sudo dpkg --purge varnel
installed=0
[ ! -e /usr/bin/varnel ] || fail "/usr/bin/varnel is left after the purge"
echo "check-installed.sh: the installed console works"
