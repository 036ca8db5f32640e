#!/usr/bin/env bash
# End to end on a real X server against the reference services: starts the built QRVNassistant,
# signs in, types keywords, ticks templates and presses "开始拓词" and "复制选中词" with real
# input events, then reads the clipboard. Starts a second copy and checks that it is refused
# without touching its data folders, then quits, and checks that the services recorded the start
# and the end of the use.
# Usage: main_window.sh BIN_DIR   (starts an Xvfb of its own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop.sh"
e2e_setup "$1"
trap e2e_cleanup EXIT

start_services
"$E2E_BIN/QRVNassistant" &
main=$!
wait_window '^Quorvane$' >/dev/null || fail "the main window did not appear"
[ -f "$E2E_DOCS/config/template.ini" ] || fail "template.ini was not created"
# A wrong password is refused with a message; the sign-in window stays for another try.
sign_in demo wrong-password
# Without a window manager nobody hands the keyboard over: the message takes it itself, with the
# pointer away from it (X gives the keyboard to the window under the pointer until a client sets
# it), so its text is copied and it is closed with keys alone.
expect_box QRVNassistant "登录失败，请检查您的用户名和密码是否正确!" 20 no-activate >/dev/null ||
    fail "no refusal of a wrong password"
xdotool key Return
wait_gone '^QRVNassistant$' 5 || fail "the message for a wrong password did not take the keyboard"
if xdotool search --onlyvisible --name 'FarlaneMorvikQuorvane$' >/dev/null 2>&1; then
    fail "a wrong password signed in"
fi
window=$(wait_window '^登录Morvik账号$' 5) || fail "the sign-in window went away"
# The password box of the centred 350 x 240 window, typed again.
click 688 387
xdotool key ctrl+a
xdotool type --delay 50 demo123
xdotool key Return
wait_window '^demo-FarlaneMorvikQuorvane$' 20 >/dev/null || fail "the caption did not follow the sign-in"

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
phrases='手机\r\n手机怎么样\r\n手机推荐\r\n电脑\r\n电脑怎么样\r\n电脑推荐\r\n'
want=$(printf "$phrases" | od -An -tx1 | tr -d ' \n')
[ "$got" = "$want" ] || fail "clipboard holds: $(xclip -selection clipboard -o)"
[ "$(box_says "$box")" = "QRVNassistant|复制成功！" ] || fail "the copy said: $(box_says "$box")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
sleep 0.3

# Export: the save dialog proposes a name in the export folder; a path typed over it is taken,
# ".txt" added. No to the question leaves the file unopened.
click "${EXPORT_BUTTON[@]}"
dialog=$(wait_window '^请选择保存目录$' 10) || fail "no save dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$E2E_DOCS/export/e2e.csv"
xdotool key Return
opened=$(printf '成功导出文件 [ e2e.csv.txt ] \\n到 [ %s ] \\n需要现在打开该文件吗 ？' "$E2E_DOCS/export")
question=$(expect_box QRVNassistant "$opened" 10) || fail "no question after the export"
xdotool windowactivate --sync "$question" key Escape 2>/dev/null || xdotool key Escape
sleep 0.3
[ -f "$E2E_DOCS/export/e2e.csv.txt" ] || fail "the export file was not written"
cmp -s "$E2E_DOCS/export/e2e.csv.txt" <(printf "$phrases" | iconv -f UTF-8 -t GBK) ||
    fail "the export file does not hold the phrases in GBK"

# A second copy with a home of its own: refused before it creates anything.
HOME="$E2E_WORK/second" "$E2E_BIN/QRVNassistant" &
second=$!
refusal=$(expect_box QRVNassistant "Quorvane已经打开，请不要重复运行！") ||
    fail "the second copy showed no refusal"
xdotool windowactivate --sync "$refusal" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then fail "the second copy did not end after its refusal"; fi
# Judged once it has ended, so that nothing it might still do is missed.
[ ! -e "$E2E_WORK/second/Documents" ] || fail "the second copy created its data folders"
kill -0 "$main" 2>/dev/null || fail "the first copy ended"

# Quit: the close button, then Yes to "确认关闭Quorvane吗？".
click 1348 16
question=$(expect_box 询问 "确认关闭Quorvane吗？" 10) || fail "no question on closing"
xdotool windowactivate --sync "$question" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 100); do kill -0 "$main" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$main" 2>/dev/null; then fail "the program did not end"; fi
[ "$(services_sql 'SELECT count(*) FROM usage WHERE started IS NOT NULL AND ended IS NOT NULL')" -ge 1 ] ||
    fail "the services did not record both the start and the end of the use"
echo "main window end to end: ok"
