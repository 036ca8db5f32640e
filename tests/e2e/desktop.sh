# Shared by the end-to-end and screenshot scripts: a private home and runtime folder, a real X
# server at 1366 x 768 of their own, and helpers that drive the program with real input events.
# Source it; call e2e_setup BIN_DIR first and e2e_cleanup on exit.

# Xvfb picks a free display number itself and reports it, so runs side by side never collide.
start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    E2E_XVFB=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
    for _ in $(seq 1 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAIL: the X server on $DISPLAY did not come up" >&2
    exit 1
}

e2e_setup() {
    start_xvfb
    E2E_BIN=$(cd "$1" && pwd)
    E2E_WORK=$(mktemp -d)
    export HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/run" XDG_CONFIG_HOME="$E2E_WORK/home/.config"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The test runner selects Qt's offscreen platform; these scripts want the X server.
    export QT_QPA_PLATFORM=xcb
    E2E_DOCS="$HOME/Documents/QRVN"
}

e2e_cleanup() {
    # The programs first, the X server last, so that none of them sees its display vanish.
    # Nothing here may fail the run: the outcome was decided before.
    set +e
    local pids
    pids=$(jobs -p | grep -vx "$E2E_XVFB")
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 $pids 2>/dev/null || break
            sleep 0.1
        done
        kill -9 $pids 2>/dev/null
        wait $pids 2>/dev/null
    fi
    kill "$E2E_XVFB" 2>/dev/null
    wait "$E2E_XVFB" 2>/dev/null
    rm -rf "$E2E_WORK"
}

# The reference maker services on the program's compiled-in address, with the demo account.
SERVICES_URL=http://127.0.0.1:18080
start_services() {
    services_port_free
    serve_services 127.0.0.1:18080
    services_answer
}
# The same services behind a stand-in that takes the usage notices and never answers them.
start_services_holding_notices() {
    services_port_free
    serve_services 127.0.0.1:0
    local port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's/^qrvn-services listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' \
            "$E2E_WORK/services.log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the reference services did not start"
    python3 "$(dirname "${BASH_SOURCE[0]}")/hold_notices.py" 18080 "$port" \
        >"$E2E_WORK/hold.log" 2>&1 &
    E2E_SERVICES_PIDS="$E2E_SERVICES_PIDS $!"
    services_answer
}
serve_services() {
    E2E_SERVICES="$E2E_WORK/services"
    "$E2E_BIN/qrvn-services" add-account --data "$E2E_SERVICES" demo demo123 >/dev/null
    "$E2E_BIN/qrvn-services" serve --data "$E2E_SERVICES" --listen "$1" \
        >"$E2E_WORK/services.log" 2>&1 &
    E2E_SERVICES_PIDS=$!
}
stop_services() {
    kill $E2E_SERVICES_PIDS 2>/dev/null || true
    wait $E2E_SERVICES_PIDS 2>/dev/null || true
}
services_port_free() {
    if curl -s -o /dev/null --max-time 1 "$SERVICES_URL/"; then
        fail "something already answers on $SERVICES_URL; stop it before the end-to-end runs"
    fi
}
services_answer() {
    for _ in $(seq 1 100); do
        curl -s -o /dev/null --max-time 1 "$SERVICES_URL/" && return 0
        sleep 0.1
    done
    fail "the reference services did not start"
}
services_sql() { sqlite3 "$E2E_SERVICES/services.db" "$1"; }

# Signs in through the sign-in window that follows the main window.
sign_in() {
    local window
    wait_window '^登录Morvik账号$' 20 >/dev/null || fail "no sign-in window"
    # The window takes the keyboard itself when it opens; nothing activates it here, and the
    # pointer is away from it.
    xdotool mousemove 1300 700
    sleep 0.3
    xdotool type --delay 50 "$1"
    xdotool key Tab
    xdotool type --delay 50 "$2"
    xdotool key Return
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to $2 seconds (default 20) for a window whose name matches $1; prints its id.
wait_window() {
    local id
    for _ in $(seq 1 $((${2:-20} * 10))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# What message box $1 says, as its Ctrl+C copies it: "TITLE|TEXT", the lines of a text of more
# than one joined by a literal \n.
box_says() {
    if [ "${2:-}" = no-activate ]; then
        xdotool key ctrl+c
    else
        xdotool windowactivate --sync "$1" key ctrl+c 2>/dev/null || xdotool key ctrl+c
    fi
    sleep 0.2
    xclip -selection clipboard -o 2>/dev/null | tr -d '\r' | awk '
        /^-+$/ { rule++; next }
        rule == 1 { title = $0 }
        rule == 2 { text = text (text == "" ? "" : "\\n") $0 }
        END { print title "|" text }'
}

# Waits up to $3 seconds (default 20) for a message box titled $1 that says $2; prints its id.
# A box with another text fails, whatever its title. With $4 "no-activate" the keys go to
# whatever has the keyboard, which must be the box.
expect_box() {
    local box said
    box=$(wait_window "^$1\$" "${3:-20}") || { echo "no box \"$1\" saying \"$2\"" >&2; return 1; }
    sleep 0.3
    said=$(box_says "$box" "${4:-}")
    if [ "$said" != "$1|$2" ]; then
        echo "the box \"$1\" says \"${said#*|}\", not \"$2\"" >&2
        return 1
    fi
    echo "$box"
}

# No --sync: it waits for the pointer to move, forever when it is already there.
# Waits up to $2 seconds (default 10) until no visible window's name matches $1.
wait_gone() {
    for _ in $(seq 1 $((${2:-10} * 10))); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

click() {
    xdotool mousemove "$1" "$2"
    sleep 0.05
    xdotool click 1
    sleep 0.2
}
wheel_down() {
    xdotool mousemove "$1" "$2"
    sleep 0.05
    xdotool click 5
    sleep 0.1
}

# Main window at 1366 x 768 (maximised, no window manager): where its controls are.
KEYWORD_BOX=(610 300)
START_BUTTON=(610 670)
COPY_BUTTON=(1049 670)
EXPORT_BUTTON=(1177 670)
INSERT_BUTTON=(299 466)
# Tick box of row $2 of the question-word (0) or ordinary-word (1) panel, among its top rows.
template_row() {
    local top=$((136 + $1 * 183))
    echo 28 $((top + $2 * 23 + 11))
}
