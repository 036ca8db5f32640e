#!/usr/bin/env bash
# How long the real program takes from its start to the sign-in window, and whether it shows
# that it is waiting, with the maker's services:
#   up        the reference services;
#   down      a host that lets no connection complete (the attempts go unanswered);
#   refusing  nothing listens, every connection is refused at once;
#   silent    connections are taken but never answered;
#   skip      silent, and "跳过" is pressed as soon as the waiting window offers it.
# Usage: bench/app/startup_waits.sh BIN_DIR [up|down|refusing|silent|skip ...] [--shot DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/desktop.sh"
bin=$(cd "$1" && pwd)
shift
modes=()
shots=""
while [ $# -gt 0 ]; do
    case $1 in
    --shot) shots=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    *) modes+=("$1"); shift ;;
    esac
done
[ ${#modes[@]} -gt 0 ] || modes=(up down refusing silent skip)

now_ms() { date +%s%3N; }

# A stand-in on the services' port that never accepts; with a full accept queue ("down") the
# system drops further connection attempts, otherwise ("silent") it completes them itself.
quiet_port() {
    python3 -c '
import socket, sys, time
down = sys.argv[1] == "down"
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 18080)); s.listen(0 if down else 64)
fill = []
for _ in range(3 if down else 0):
    c = socket.socket(); c.setblocking(False)
    try: c.connect(("127.0.0.1", 18080))
    except BlockingIOError: pass
    fill.append(c)
while True: time.sleep(60)
' "$1" &
    sleep 0.5
}

# True once the waiting window shows "跳过" (a blue button at its lower right); sets X and Y.
offered() {
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    local pixel
    pixel=$(import -window root -crop "1x1+$((X + 250))+$((Y + 80))" -depth 8 txt:- 2>/dev/null | tail -n 1)
    [[ $pixel =~ \(([0-9]+),([0-9]+),([0-9]+) ]] || return 1
    [ "${BASH_REMATCH[3]}" -gt 150 ] && [ "${BASH_REMATCH[1]}" -lt 120 ]
}

measure() {
    local mode=$1
    e2e_setup "$bin"
    case $mode in
    up) start_services ;;
    down) quiet_port down ;;
    refusing) ;;
    silent | skip) quiet_port silent ;;
    esac
    local start waited="no" splash_at="" skipped_at="" signin_at="" w
    start=$(now_ms)
    "$E2E_BIN/QRVNassistant" &
    while [ -z "$signin_at" ]; do
        if [ -z "$splash_at" ]; then
            for w in $(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null); do
                case "$(xdotool getwindowgeometry "$w")" in
                *"Geometry: 340x110"*) splash_at=$(now_ms) waited="yes" splash=$w ;;
                esac
            done
        fi
        if [ "$mode" = skip ] && [ -n "$splash_at" ] && [ -z "$skipped_at" ] && offered "$splash"; then
            [ -z "$shots" ] || import -window root "$shots/startup-skip.png"
            skipped_at=$(now_ms)
            click $((X + 280)) $((Y + 87))
        fi
        if xdotool search --onlyvisible --name '^登录Morvik账号$' >/dev/null 2>&1; then
            signin_at=$(now_ms)
        fi
        [ $(($(now_ms) - start)) -lt 300000 ] || break
        sleep 0.05
    done
    printf '  %-9s sign-in window after %7s ms; waiting window shown: %s%s%s\n' "$mode" \
        "$([ -n "$signin_at" ] && echo $((signin_at - start)) || echo never)" "$waited" \
        "$([ -n "$splash_at" ] && echo " (after $((splash_at - start)) ms)")" \
        "$([ -n "$skipped_at" ] && echo "; 跳过 pressed after $((skipped_at - start)) ms, sign-in $((signin_at - skipped_at)) ms later")"
    e2e_cleanup
}

echo "start to sign-in window, maker's services on 127.0.0.1:18080"
for mode in "${modes[@]}"; do
    measure "$mode"
done
