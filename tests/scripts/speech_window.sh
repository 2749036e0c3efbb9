#!/usr/bin/env bash
# q7 --window --speak in a private Xvfb against a stand-in speech service: the title's reading
# with the first prompt, the panic page's readings and the quit question reach it in order.
set -u
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
for tool in Xvfb xdotool python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
work=$(mktemp -d)
xvfb_pid=
game_pid=
fail() {
    echo "FAIL: $*"
    [ -s "$work/err" ] && { echo "--- q7's standard error:"; cat "$work/err"; }
    exit 1
}
source "$(dirname "$0")/speech_lib.bash"
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    stop_standin
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
export SDL_AUDIODRIVER=dummy
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_standin 20
(cd "$work" && SPEECHD_ADDRESS="unix_socket:$work/ssip.sock" exec "$build/q7" --window --speak \
    </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Q7$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window called Q7"
key() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}

said "ゾルヴェイン なん番に賭けますか" 30 || fail "the first prompt was not said"
key End
said "パニック" 10 || fail "the panic page's reading was not said"
key End
said "オーケー" 10 || fail "the way back was not said"
key Escape
said "終了してもよろしいですか YES＝リターン NO＝スペース ？" 10 || fail "the quit question was not said"
key Return
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "q7 did not end"
wait "$game_pid"
status=$?
game_pid=
[ "$status" = 1 ] || fail "exit status $status, want 1"
said_in_order "ゾルヴェイン なん番に賭けますか" "パニック" "オーケー" \
    "終了してもよろしいですか YES＝リターン NO＝スペース ？"
grep -q "no speech service" "$work/err" && fail "said there was no speech service"
echo "PASS"
