#!/usr/bin/env bash
# Cross-builds the platform layer's Win32 implementations and their tests as Windows programs
# (Debian's MinGW-w64) and runs them under Wine, in a Wine prefix of their own in a temporary
# folder that goes afterwards. Needs no display. Ends with one line "N passed, M failed", counting
# test cases; a test program that dies counts as one failure more.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

cmake --preset windows-platform-tests >/dev/null
cmake --build build-windows -j "$(nproc)"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
scratch=$(mktemp -d)
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
# The prefix links the user's folders into it: give it an empty home. Wine's server keeps its
# socket below TMPDIR. No Mono or Gecko wanted, no window to open.
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" TMPDIR="$scratch/tmp" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

started=$(date +%s)
"$wine" wineboot --init >/dev/null 2>&1
echo "test-windows: Wine prefix made in $(($(date +%s) - started)) s"

passed=0
failed=0
for test in build-windows/tests/platform/tst_*.exe; do
    name=$(basename "$test" .exe)
    log="$scratch/$name.log"
    status=0
    timeout 300 "$wine" "$test" --no-colors >"$log" 2>&1 || status=$?
    summary=$(grep -E '^\[doctest\] test cases:' "$log" | tail -n 1 || true)
    ok=$(sed -nE 's/.*\| *([0-9]+) passed.*/\1/p' <<<"$summary")
    bad=$(sed -nE 's/.*\| *([0-9]+) failed.*/\1/p' <<<"$summary")
    ok=${ok:-0}
    bad=${bad:-0}
    if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then
        bad=$((bad + 1))
    fi
    if [ "$bad" -ne 0 ]; then
        cat "$log"
        echo "$name: exit status $status"
    fi
    echo "$name: $ok passed, $bad failed"
    passed=$((passed + ok))
    failed=$((failed + bad))
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
