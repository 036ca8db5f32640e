#!/usr/bin/env bash
# The Debian package on this machine, as a user meets it: installed with apt-get, started from
# its launcher's command on an X server, a home and a runtime folder of its own until its main
# window shows, and purged. On the way, the installed copy is offered a newer version and gets the
# .deb for the package installer instead of Update. The machine is left as it was: the package
# and whatever it pulled in are purged, also when a step fails; the user's files stay.
# Needs root; skipped (with a message) otherwise, and where the package is installed already.
# Usage: install.sh BUILD_DIR   (uses the reference services on the program's compiled-in port)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' qrvn-assistant 2>/dev/null | grep -q 'ok installed'; then
    echo "SKIP: qrvn-assistant is installed on this machine; the test leaves it alone"
    exit 0
fi

. "$source_dir/tests/e2e/desktop.sh"
e2e_setup "$build/bin"
trap e2e_cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$E2E_WORK/apt.log" 2>&1; }

deb=$(bash "$source_dir/scripts/package.sh" --from "$build" --out "$E2E_WORK/dist" | tail -n 1)

before="$E2E_WORK/packages-before"
dpkg-query -W -f='${binary:Package}\n' | sort >"$before"
program=""
restore_machine() {
    set +e
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    if dpkg-query -W qrvn-assistant >/dev/null 2>&1; then
        apt_get purge qrvn-assistant || cat "$E2E_WORK/apt.log" >&2
    fi
    local added
    added=$(comm -13 "$before" <(dpkg-query -W -f='${binary:Package}\n' | sort))
    if [ -n "$added" ]; then
        apt_get purge $added || cat "$E2E_WORK/apt.log" >&2
    fi
    e2e_cleanup
}
trap restore_machine EXIT

# What a user types; only the recommended helpers are left out, to keep the run short.
apt_get install --no-install-recommends "$deb" || {
    cat "$E2E_WORK/apt.log" >&2
    fail "apt-get could not install $deb"
}
dpkg -L qrvn-assistant >"$E2E_WORK/installed"
command=$(sed -n 's/^Exec=//p' /usr/share/applications/qrvn-assistant.desktop)
[ "$(command -v "$command")" = /usr/bin/qrvn-assistant ] || fail "the launcher's command is not installed"
qrvn-expand --help >/dev/null || fail "the installed qrvn-expand does not run"

# The user's files, there before the package and kept after it.
mkdir -p "$E2E_DOCS/import"
printf '手机\r\n电脑\r\n' | tee "$E2E_WORK/keywords.txt" >"$E2E_DOCS/import/keywords.txt"

# A newer version, published as a zip for program folders and as a .deb for installed copies.
start_services
cp "$deb" "$E2E_WORK/qrvn-assistant_9.0.0.0_amd64.deb"
echo zip >"$E2E_WORK/QRVN_9.0.0.0.zip"
"$E2E_BIN/qrvn-services" publish --data "$E2E_SERVICES" --version 9.0.0.0 \
    --package "$E2E_WORK/QRVN_9.0.0.0.zip" --deb "$E2E_WORK/qrvn-assistant_9.0.0.0_amd64.deb" \
    >/dev/null

"$command" &
program=$!
wait_window '^Quorvane升级$' 30 >/dev/null || fail "the installed program was not offered the update"
[ "$(readlink "/proc/$program/exe")" = /usr/lib/qrvn-assistant/QRVNassistant ] ||
    fail "the launcher's command did not start the installed program"
box=$(wait_window '^QRVNassistant$' 30) || fail "no message about the downloaded package"
[ -s "$E2E_DOCS/download/qrvn-assistant_9.0.0.0_amd64.deb" ] || fail "the .deb was not downloaded"
[ ! -e "$E2E_DOCS/update.txt" ] || fail "the installed copy left a record for Update"
if pgrep -f '^/usr/lib/qrvn-assistant/Update' >/dev/null; then fail "Update was started"; fi
# "否": the package stays in the download folder, and the program goes on to its main window.
xdotool windowactivate --sync "$box" key Escape 2>/dev/null || xdotool key Escape
wait_window '^Quorvane$' 30 >/dev/null || fail "the installed program's main window did not show"
kill "$program"
wait "$program" 2>/dev/null || true
program=""

apt_get purge qrvn-assistant || {
    cat "$E2E_WORK/apt.log" >&2
    fail "apt-get could not purge the package"
}
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path is left after the purge"; fi
done <"$E2E_WORK/installed"
[ ! -e /usr/lib/qrvn-assistant ] || fail "/usr/lib/qrvn-assistant is left after the purge"
cmp -s "$E2E_WORK/keywords.txt" "$E2E_DOCS/import/keywords.txt" ||
    fail "the purge touched the user's files"
[ -f "$E2E_DOCS/config/template.ini" ] || fail "the purge removed the program's data folder"
echo "package install, start and purge: ok"
