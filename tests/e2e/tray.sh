#!/usr/bin/env bash
# End to end with a notification area (trayer on Xvfb): the tray icon's left click hides and
# shows the main window, its right click opens the main menu, and "退出软件" from that menu ends
# the program after the question.
# Usage: tray.sh BIN_DIR   (starts an Xvfb of its own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop.sh"
e2e_setup "$1"
trap e2e_cleanup EXIT

trayer --edge bottom --align right --widthtype pixel --width 60 --height 24 \
    --SetDockType false --transparent false &
panel=$(wait_window "^panel$" 10) || fail "no notification area"
sleep 1 # until the panel owns the notification-area selection
start_services
"$E2E_BIN/QRVNassistant" &
program=$!
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
sign_in demo demo123
wait_window '^demo-FarlaneMorvikQuorvane$' 20 >/dev/null || fail "the sign-in did not succeed"

# The icon: the program's 22 x 22 window inside the panel. A search by name passes over windows
# that carry their name only as _NET_WM_NAME, so every window is looked at.
icon=""
for _ in $(seq 1 100); do
    for w in $(xdotool search --name '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = QRVNassistant ] || continue
        case "$(xdotool getwindowgeometry "$w")" in *"Geometry: 22x22"*) icon=$w ;; esac
    done
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon"
eval "$(xdotool getwindowgeometry --shell "$icon")"
ix=$((X + 11)) iy=$((Y + 11))
raise() { xdotool windowraise "$panel"; sleep 0.2; }

raise
click $ix $iy
wait_gone 'FarlaneMorvikQuorvane$' || fail "a left click did not hide the window"
sleep 0.7 # two quick clicks would make a double click, which does nothing
click $ix $iy
wait_window 'FarlaneMorvikQuorvane$' 10 >/dev/null || fail "a second left click did not show the window"

raise
xdotool mousemove $ix $iy
sleep 0.05
xdotool click 3
wait_window '^ZELKMENU_PRODUCT_BY_KORRIN$' 10 >/dev/null || fail "no menu on a right click"
xdotool key Up Return # the last item, "退出软件"
question=$(wait_window '^询问$' 10) || fail "no question after 退出软件"
xdotool windowactivate --sync "$question" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then fail "the program did not end"; fi
echo "tray end to end: ok"
