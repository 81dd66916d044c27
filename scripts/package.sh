#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (varnel_<version>_<arch>.deb and its -dbgsym
# package), then checks it: its files under /usr, its AppStream metadata with appstreamcli, its
# console's --version, and the package with lintian, which must find no errors. Extra arguments
# go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_WERROR=ON \
    -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF -DVARNEL_DEBIAN_PACKAGE=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=share/doc/varnel "$@"
cmake --build build-deb --parallel "$(nproc)"
rm -f build-deb/*.deb build-deb/*.ddeb
(cd build-deb && cpack -G DEB)

deb=$(ls build-deb/varnel_*.deb)
echo "package: $deb"
ls build-deb/varnel-dbgsym_*.ddeb
dpkg-deb --info "$deb"
files=$(dpkg-deb --contents "$deb")
echo "$files"
if echo "$files" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$'; then
    echo "package.sh: files outside /usr (above)" >&2
    exit 1
fi

# The fleet page, bundled, beside the language files.
for page in index.html fleet.js fleet.css; do
    if ! echo "$files" | awk '{print $6}' | grep -qx "./usr/share/varnel/fleet/$page"; then
        echo "package.sh: the fleet page's $page is missing" >&2
        exit 1
    fi
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
for program in "$unpacked"/usr/bin/*; do
    if readelf -S "$program" | grep -q '\.debug_info'; then
        echo "package.sh: $program is not stripped" >&2
        exit 1
    fi
done
# The programs as packaged start and find every library they link.
version=$(dpkg-deb --field "$deb" Version)
said=$("$unpacked"/usr/bin/varnel --version)
if [ "$said" != "varnel $version" ]; then
    echo "package.sh: the packaged console says \"$said\", not \"varnel $version\"" >&2
    exit 1
fi
# Errors fail the package; warnings are shown.
lintian --fail-on error "$deb"
