#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev qt6-serialport-dev qt6-translations-l10n
    libzip-dev zlib1g-dev libsqlite3-dev libssl-dev libsystemd-dev libmosquitto-dev
    libbenchmark-dev clang libclang-rt-14-dev clang-format-14
    fonts-dejavu-core poppler-utils
    xvfb xauth dbus-daemon at-spi2-core
    mosquitto mosquitto-clients python3-paho-mqtt openssl
    dpkg-dev appstream lintian
    python3 strace
    libcurl4-openssl-dev qtkeychain-qt6-dev python3-aiosmtpd
    chromium
)
# Node and npm from Debian unless the machine has its own (a Node.js build that carries npm
# conflicts with Debian's npm package).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
