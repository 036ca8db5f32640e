#!/usr/bin/env bash
# How long the real program takes from its start to the sign-in window, and whether it shows
# that it is waiting, with the maker's services up, refusing connections, and accepting
# connections but never answering (the last takes the services' 120-second limit).
# Usage: bench/app/startup_waits.sh BIN_DIR [up|refusing|silent ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/desktop.sh"
bin=$(cd "$1" && pwd)
shift
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(up refusing silent)

now_ms() { date +%s%3N; }

measure() {
    local mode=$1
    e2e_setup "$bin"
    case $mode in
    up) start_services ;;
    refusing) ;;
    silent)
        python3 -c '
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 18080)); s.listen(64)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' &
        sleep 0.5
        ;;
    esac
    local start waited="no" splash_at="" signin_at=""
    start=$(now_ms)
    "$E2E_BIN/QRVNassistant" &
    while [ -z "$signin_at" ]; do
        if [ -z "$splash_at" ]; then
            for w in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null); do
                case "$(xdotool getwindowgeometry "$w")" in
                *"Geometry: 340x110"*) splash_at=$(now_ms) waited="yes" ;;
                esac
            done
        fi
        if xdotool search --onlyvisible --name '^登录Morvik账号$' >/dev/null 2>&1; then
            signin_at=$(now_ms)
        fi
        [ $(($(now_ms) - start)) -lt 300000 ] || break
        sleep 0.05
    done
    printf '  %-9s sign-in window after %7s ms; waiting window shown: %s%s\n' "$mode" \
        "$([ -n "$signin_at" ] && echo $((signin_at - start)) || echo never)" "$waited" \
        "$([ -n "$splash_at" ] && echo " (after $((splash_at - start)) ms)")"
    e2e_cleanup
}

echo "start to sign-in window, reference services on 127.0.0.1:18080"
for mode in "${modes[@]}"; do
    measure "$mode"
done
