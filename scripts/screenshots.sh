#!/usr/bin/env bash
# Photographs the program's windows on a 1366 x 768 X server, driven with real input events:
# the main window empty, after a 36-row run and with two panels collapsed, and the new-template
# dialog. Build first (scripts/run.sh or scripts/test.sh).
# Usage: scripts/screenshots.sh [OUT_DIR]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)

if [ "${2:-}" != --inside ]; then
    exec xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" "$out" --inside
fi
. "$root/tests/e2e/desktop.sh"
e2e_setup "$root/build/bin"
trap e2e_cleanup EXIT
shot() { import -window root "$out/$1"; echo "wrote $out/$1"; }

"$E2E_BIN/QRVNassistant" &
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
sleep 1
shot main-empty.png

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
