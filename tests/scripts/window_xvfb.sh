#!/usr/bin/env bash
# q7 --window in a real X server (a private Xvfb): at the first bet prompt a screenshot of the
# window equals q7-sim's picture of the same keys at the same prompt, dot for dot; End shows
# the panic page, End again brings the ring back; Esc Enter ends the game with status 1.
source "$(dirname "$0")/xvfb_lib.bash" "$@" xdotool xwd convert compare
start_xvfb

# What the window should show, from q7-sim: the first bet prompt, then the panic page.
"$build/q7-sim" --png "$work/sim-prompt" </dev/null >/dev/null
printf 'key HELP\n' | "$build/q7-sim" --png "$work/sim-panic" >/dev/null
prompt=$(ls "$work"/sim-prompt/*.png | tail -1)
panic=$(ls "$work"/sim-panic/*.png | tail -1)

# Without a terminal but with a display the window opens by itself.
(cd "$work" && exec "$build/q7" </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
find_window


shows "$prompt" 0 0 prompt
key End
shows "$panic" 0 0 panic
key End
shows "$prompt" 0 0 ring
key Escape
sleep 0.3
key Return
ended || fail "Esc Enter did not end the game"
[ "$status" = 1 ] || fail "status $status, want 1"
[ ! -s "$work/err" ] || fail "q7 wrote to standard error"
echo "PASS"
