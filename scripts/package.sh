#!/usr/bin/env bash
# Builds a Release of the programs and writes the Debian package
# dist/qrvn-assistant_<version>_amd64.deb (CPack, with dpkg-shlibdeps for the dependencies).
# Safe to run again. Options, for the test suite: --from BUILD_DIR packages a build that is
# already made instead of the Release; --out DIR writes the package there instead of dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=""
out=dist
while [ $# -gt 0 ]; do
    case "$1" in
    --from) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--from BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
if [ -z "$build" ]; then
    build=build-release
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRVN_BUILD_TESTS=OFF \
        -DQRVN_BUILD_BENCH=OFF
    # Only what the package holds.
    cmake --build "$build" -j "$(nproc)" --target QRVNassistant Update qrvn-expand
fi

mkdir -p "$out"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$staging" >"$staging/cpack.log" ||
    { cat "$staging/cpack.log" >&2; exit 1; }
deb=$(find "$staging" -maxdepth 1 -name '*.deb')
mv -f "$deb" "$out/"
echo "$out/$(basename "$deb")"
