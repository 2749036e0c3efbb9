#!/usr/bin/env bash
# q7 --window in a real X server (a private Xvfb): at the first bet prompt a screenshot of the
# window equals q7-sim's picture of the same keys at the same prompt, dot for dot; End shows
# the panic page, End again brings the ring back; Esc Enter ends the game with status 1.
set -u
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
for tool in Xvfb xdotool xwd convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/err" ] && { echo "--- q7's standard error:"; cat "$work/err"; }
    exit 1
}

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
export SDL_AUDIODRIVER=dummy
# Under the leak checker: the desktop bus library SDL loads keeps a buffer it never frees.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# What the window should show, from q7-sim: the first bet prompt, then the panic page.
"$build/q7-sim" --png "$work/sim-prompt" </dev/null >/dev/null
printf 'key HELP\n' | "$build/q7-sim" --png "$work/sim-panic" >/dev/null
prompt=$(ls "$work"/sim-prompt/*.png | tail -1)
panic=$(ls "$work"/sim-panic/*.png | tail -1)

# Without a terminal but with a display the window opens by itself.
(cd "$work" && exec "$build/q7" </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Q7$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window called Q7"

# Polls screenshots of the window until one equals the picture (up to 30 s: the title plays).
differs=
shows() {
    local want=$1 what=$2
    for _ in $(seq 150); do
        if xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$work/shot.png" 2>/dev/null; then
            differs=$(compare -metric AE "$work/shot.png" "$want" null: 2>&1)
            [ "$differs" = 0 ] && return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "q7 ended while waiting for $what"
        sleep 0.2
    done
    cp "$work/shot.png" "/tmp/q7-window-$what.png" 2>/dev/null
    fail "the window never showed $what ($differs dots differ; last screenshot /tmp/q7-window-$what.png)"
}
key() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}

shows "$prompt" prompt
key End
shows "$panic" panic
key End
shows "$prompt" ring
key Escape
sleep 0.3
key Return
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "Esc Enter did not end the game"
wait "$game_pid"
status=$?
game_pid=
[ "$status" = 1 ] || fail "status $status, want 1"
[ ! -s "$work/err" ] || fail "q7 wrote to standard error"
echo "PASS"
