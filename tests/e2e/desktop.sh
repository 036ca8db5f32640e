# Shared by the end-to-end and screenshot scripts: a private home and runtime folder, a real X
# server at 1366 x 768, and helpers that drive the program with real input events.
# Source it; call e2e_setup BIN_DIR first.

e2e_setup() {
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
    local pids
    pids=$(jobs -p)
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null
    rm -rf "$E2E_WORK"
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

click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.2; }
wheel_down() { xdotool mousemove --sync "$1" "$2" click 5; sleep 0.1; }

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
