#!/usr/bin/env bash
# Sets up, builds and runs the program on this desktop, with the reference maker services on
# loopback (demo account: demo / demo123). The services stop when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

data="${XDG_DATA_HOME:-$HOME/.local/share}/qrvn-services"
./build/bin/qrvn-services add-account --data "$data" demo demo123 >/dev/null
services=""
if ! curl -s -o /dev/null --max-time 2 http://127.0.0.1:18080/; then
    ./build/bin/qrvn-services serve --data "$data" --listen 127.0.0.1:18080 &
    services=$!
    trap 'kill "$services" 2>/dev/null; wait "$services" 2>/dev/null' EXIT
    for _ in $(seq 1 50); do
        curl -s -o /dev/null --max-time 1 http://127.0.0.1:18080/ && break
        sleep 0.1
    done
fi
echo "Sign in as demo / demo123."
./build/bin/QRVNassistant
