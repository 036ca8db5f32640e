#!/usr/bin/env bash
# End to end on a real X server: starts the built QRVNassistant, types keywords, ticks templates
# and presses "开始拓词" and "复制选中词" with real input events, then reads the clipboard. Also
# starts a second copy and checks that it is refused without touching its data folders.
# Usage: main_window.sh BIN_DIR   (runs itself under xvfb-run)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
    exec xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" --inside "$@"
fi
shift
. "$here/desktop.sh"
e2e_setup "$1"
trap e2e_cleanup EXIT

"$E2E_BIN/QRVNassistant" &
main=$!
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
[ -f "$E2E_DOCS/config/template.ini" ] || fail "template.ini was not created"
sleep 0.5

# Two keywords typed with the keyboard, one question-word and one ordinary-word template.
click "${KEYWORD_BOX[@]}"
xdotool type --delay 80 "手机"
xdotool key Return
xdotool type --delay 80 "电脑"
click $(template_row 0 0) # 主词+怎么样
click $(template_row 1 1) # 主词+推荐
click "${START_BUTTON[@]}"
sleep 1

# Copy: the program says "复制成功！" in a box titled with its name; Enter closes it.
box=""
for _ in 1 2 3 4 5; do
    click "${COPY_BUTTON[@]}"
    if box=$(wait_window '^QRVNassistant$' 4); then break; fi
done
[ -n "$box" ] || fail "no message after the copy"
got=$(xclip -selection clipboard -o | od -An -tx1 | tr -d ' \n')
want=$(printf '手机\r\n手机怎么样\r\n手机推荐\r\n电脑\r\n电脑怎么样\r\n电脑推荐\r\n' | od -An -tx1 | tr -d ' \n')
[ "$got" = "$want" ] || fail "clipboard holds: $(xclip -selection clipboard -o)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
sleep 0.3

# A second copy with a home of its own: refused before it creates anything.
HOME="$E2E_WORK/second" "$E2E_BIN/QRVNassistant" &
second=$!
refusal=$(wait_window '^QRVNassistant$' 20) || fail "the second copy showed no refusal"
[ ! -e "$E2E_WORK/second/Documents" ] || fail "the second copy created its data folders"
xdotool windowactivate --sync "$refusal" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then fail "the second copy did not end after its refusal"; fi
kill -0 "$main" 2>/dev/null || fail "the first copy ended"
echo "main window end to end: ok"
