#!/usr/bin/env bash
# End to end with a notification area (trayer on Xvfb): the tray icon's left click hides and
# shows the main window, its right click opens the main menu, and "退出软件" from that menu ends
# the program after the question; all of it also while the sign-in dialog is open.
# Usage: tray.sh BIN_DIR   (starts an Xvfb of its own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop.sh"
e2e_setup "$1"
trap e2e_cleanup EXIT

# A loaded machine (a sanitizer build beside it) can take many seconds to bring the panel up, and
# a panel that dies on its start is tried once more before the run gives up.
start_panel() {
    trayer --edge bottom --align right --widthtype pixel --width 60 --height 24 \
        --SetDockType false --transparent false >>"$E2E_WORK/trayer.log" 2>&1 &
}
start_panel
if ! panel=$(wait_window "^panel$" 30); then
    kill $! 2>/dev/null || true
    start_panel
    panel=$(wait_window "^panel$" 30) ||
        fail "no notification area: $(tail -n 5 "$E2E_WORK/trayer.log")"
fi
sleep 1 # until the panel owns the notification-area selection
start_services
"$E2E_BIN/QRVNassistant" &
program=$!
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
wait_window '^登录Morvik账号$' 20 >/dev/null || fail "no sign-in window"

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
sign_in_windows() { xdotool search --onlyvisible --name '^登录Morvik账号$' 2>/dev/null | wc -l; }

# A left click on the icon hides the main window, named $1; the next shows it. $2 says when.
hide_and_show() {
    raise
    click $ix $iy
    wait_gone "$1" || fail "a left click did not hide the window$2"
    sleep 0.7 # two quick clicks would make a double click, which does nothing
    click $ix $iy
    wait_window "$1" 10 >/dev/null || fail "a second left click did not show the window$2"
}

# "退出软件" from the icon's right-click menu; prints the question's id. $1 says when.
quit_from_menu() {
    raise
    xdotool mousemove $ix $iy
    sleep 0.05
    xdotool click 3
    wait_window '^ZELKMENU_PRODUCT_BY_KORRIN$' 10 >/dev/null || fail "no menu on a right click$1"
    xdotool key Up Return # the last item, "退出软件"
    expect_box 询问 "确认关闭Quorvane吗？" 10 || fail "no question after 退出软件$1"
}

# While the sign-in dialog is open the icon works as ever, and the dialog stays: "退出软件" asks
# once, and No leaves the one sign-in dialog open.
hide_and_show '^Quorvane$' " during the sign-in"
[ "$(sign_in_windows)" = 1 ] || fail "the sign-in dialog went with the window"
question=$(quit_from_menu " during the sign-in")
xdotool windowactivate --sync "$question" key Escape 2>/dev/null || xdotool key Escape
wait_gone '^询问$' 5 || fail "the question stayed"
sleep 0.5
if xdotool search --onlyvisible --name '^询问$' >/dev/null 2>&1; then fail "asked twice"; fi
[ "$(sign_in_windows)" = 1 ] || fail "not the one sign-in dialog after No: $(sign_in_windows)"
kill -0 "$program" 2>/dev/null || fail "No ended the program"

click 688 351 # the account box of the centred 350 x 240 window takes the keys again
sign_in demo demo123
wait_window '^demo-FarlaneMorvikQuorvane$' 20 >/dev/null || fail "the sign-in did not succeed"

hide_and_show 'FarlaneMorvikQuorvane$'
question=$(quit_from_menu)
xdotool windowactivate --sync "$question" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then fail "the program did not end"; fi
echo "tray end to end: ok"
