#!/usr/bin/env bash
# End to end of the update path against the reference services, on a copy of the program folder:
# an offered update is downloaded by the download window, installed by the real Update, and the
# program starts again from the new files; a forced update shows its message and ends the
# program without its main window; and an offered update still installs when the account
# service never answers the usage notices.
# Usage: update.sh BIN_DIR   (starts an Xvfb of its own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop.sh"
e2e_setup "$1"
trap e2e_cleanup EXIT

# The program folder the update replaces: a copy, never the build's own.
app="$E2E_WORK/app"
mkdir -p "$app"
cp "$E2E_BIN/QRVNassistant" "$E2E_BIN/Update" "$app/"
cp -r "$E2E_BIN/skin" "$app/"
package="$E2E_WORK/package"
mkdir -p "$package/docs"
cp "$E2E_BIN/QRVNassistant" "$package/"
echo "1.0.3.0" >"$package/docs/NEW-VERSION.txt"
(cd "$package" && zip -qr "$E2E_WORK/qrvn-1.0.3.0.zip" .)

start_services
publish() { "$E2E_BIN/qrvn-services" publish --data "$E2E_SERVICES" --version 1.0.3.0 --package "$E2E_WORK/qrvn-1.0.3.0.zip" "$@" >/dev/null; }
# Waits for the download window and then for Update to run; $1 says when.
updater_started() {
    wait_window '^Quorvane升级$' 30 >/dev/null || fail "no download window$1"
    for _ in $(seq 1 300); do
        pgrep -f "^$app/Update" >/dev/null && return 0
        sleep 0.1
    done
    fail "Update was not started$1"
}

# ---- offered: download window, hand-over to Update, restart from the new files
publish
"$app/QRVNassistant" &
first=$!
updater_started " for the offered update"
# The restarted program asks again: the offer is withdrawn before it does.
"$E2E_BIN/qrvn-services" unpublish --data "$E2E_SERVICES" >/dev/null
for _ in $(seq 1 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$first" 2>/dev/null; then fail "the program did not end for the update"; fi
wait_window '^Quorvane$' 60 >/dev/null || fail "the program did not start again after the update"
[ -f "$app/docs/NEW-VERSION.txt" ] || fail "the package was not installed"
[ -x "$app/QRVNassistant" ] || fail "the installed program is not executable"
[ ! -e "$E2E_DOCS/update.txt" ] || fail "update.txt was left behind"
restarted=$(pgrep -f "^$app/QRVNassistant" | head -n 1)
[ -n "$restarted" ] || fail "no running program after the update"
sign_in demo demo123
wait_window '^demo-FarlaneMorvikQuorvane$' 20 >/dev/null || fail "the updated program did not sign in"
kill "$restarted"
for _ in $(seq 1 50); do kill -0 "$restarted" 2>/dev/null || break; sleep 0.1; done

# ---- forced: the message, then the end, with no main window
publish --forced
"$app/QRVNassistant" &
forced=$!
box=$(expect_box QRVNassistant \
    "您的软件版本过低，为了保证您正常使用软件，请到Morvik官网 $SERVICES_URL 下载最新版本！" 30) ||
    fail "no message for the forced update"
if xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; then
    fail "the main window appeared despite the forced update"
fi
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 1 100); do kill -0 "$forced" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$forced" 2>/dev/null; then fail "the program did not end after the forced update"; fi

# ---- the notices go unanswered: neither the hand-over nor the end waits on them, so Update
# finds the program gone and the new version runs within half a minute
stop_services
start_services_holding_notices
rm -rf "$app/docs"
publish
started=$SECONDS
"$app/QRVNassistant" &
held=$!
updater_started " with the notices unanswered"
"$E2E_BIN/qrvn-services" unpublish --data "$E2E_SERVICES" >/dev/null
wait_window '^登录Morvik账号$' $((started + 30 - SECONDS)) >/dev/null ||
    fail "the new version was not running within 30 s with the notices unanswered"
kill -0 "$held" 2>/dev/null && fail "the program outlived its hand-over"
[ -f "$app/docs/NEW-VERSION.txt" ] || fail "the package was not installed with the notices unanswered"
if xdotool search --onlyvisible --name '^Update$' >/dev/null 2>&1; then
    fail "Update refused the update"
fi
echo "update end to end: ok"
