#!/usr/bin/env bash
# q7 --window --speak in a private Xvfb against a stand-in speech service: the title's reading
# with the first prompt, the panic page's readings and the quit question reach it in order.
source "$(dirname "$0")/xvfb_lib.bash" "$@" xdotool python3
source "$(dirname "$0")/speech_lib.bash"
# The stand-in goes at the end too, before the X server and the folder.
trap 'stop_standin; cleanup' EXIT
start_xvfb

start_standin 20
(cd "$work" && SPEECHD_ADDRESS="unix_socket:$work/ssip.sock" exec "$build/q7" --window --speak \
    </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
find_window

said "ゾルヴェイン なんばんに かけますか" 30 || fail "the first prompt was not said"
key End
said "パニック" 10 || fail "the panic page's reading was not said"
key End
said "オーケー" 10 || fail "the way back was not said"
key Escape
said "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" 10 || fail "the quit question was not said"
key Return
ended || fail "q7 did not end"
[ "$status" = 1 ] || fail "exit status $status, want 1"
said_in_order "ゾルヴェイン なんばんに かけますか" "パニック" "オーケー" \
    "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？"
grep -q "no speech service" "$work/err" && fail "said there was no speech service"
echo "PASS"
