#!/usr/bin/env bash
# Photographs the program's windows on a 1366 x 768 X server of its own, driven with real input
# events against the reference services: the sign-in window, the main window empty, signed in,
# after a 36-row run and with two panels collapsed, the main menu, the about box, the feedback
# window and the new-template dialog; then the update windows and the dialog states that need
# a staged service, from their own tools; and the main window with the largest counts on screens
# of 1024 x 768, 1366 x 768 and 1920 x 1080. Build first (scripts/run.sh or scripts/test.sh).
# Usage: scripts/screenshots.sh [OUT_DIR]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)

. "$root/tests/e2e/desktop.sh"
e2e_setup "$root/build/bin"
trap e2e_cleanup EXIT
shot() { import -window root "$out/$1"; echo "wrote $out/$1"; }

start_services
"$E2E_BIN/QRVNassistant" &
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
wait_window '^登录Morvik账号$' >/dev/null || fail "no sign-in window"
sleep 0.5
shot main-sign-in.png
sign_in demo demo123
wait_window '^demo-FarlaneMorvikQuorvane$' 20 >/dev/null || fail "the sign-in failed"
xdotool mousemove 700 740
sleep 1
shot main-signed-in.png
convert "$out/main-signed-in.png" -crop 1366x140+0+628 "$out/main-bottom-promotion.png"
echo "wrote $out/main-bottom-promotion.png"

click 1214 16 # the feedback button
feedback=$(wait_window '^反馈建议$' 5) || fail "no feedback window"
sleep 0.5
shot main-feedback.png
eval "$(xdotool getwindowgeometry --shell "$feedback")"
click $((X + WIDTH - 16)) $((Y + 16)) # its close button
sleep 0.3

click 1252 16 # the caption's menu button
sleep 0.5
xdotool key Down Down Down
sleep 0.3
shot main-menu.png
xdotool key Return # "关于我们"
wait_window '^$' 5 >/dev/null || true
sleep 0.8
shot about.png
click 867 300 # its close button: the box is centred, 400 x 200
sleep 0.5

# 手机 with 地域+主词+哪家强 over the whole country: 36 rows.
click "${KEYWORD_BOX[@]}"
xdotool type --delay 80 "手机"
wheel_down 150 200
wheel_down 150 200 # the question-word panel scrolls to its end
click 28 216       # row 8, 地域+主词+哪家强 (rows 5 to 9 show)
click "${START_BUTTON[@]}"
sleep 1.5
xdotool mousemove 700 740
sleep 0.3
shot main-36-rows.png

click 23 100 # collapse the question-word panel
click 23 125 # and the ordinary-word panel, which moved up
xdotool mousemove 700 740
sleep 0.5
shot main-panels-collapsed.png

click 299 150 # "新增模板", now in the third header line
dialog=$(wait_window '^$' 5 || true)
sleep 1
shot newtemplate-from-main.png

"$E2E_BIN/qrvn_newtemplate_shots" --screenshots "$out"
"$E2E_BIN/qrvn_online_shots" --screenshots "$out"
for screen in 1024x768 1366x768 1920x1080; do
    xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" "$E2E_BIN/qrvn_main_shots" \
        --screenshots "$out"
done
