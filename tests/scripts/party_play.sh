#!/usr/bin/env bash
# A party round: a two-player game hosted in tmux, played by two seats and watched by a third
# device from WebSocket clients (tests/party/party_play.py: turns, refusals, a flood, a
# reconnect, the log each device holds), and followed by q7 --join in the terminal: one watching
# from the start, one joining at the retry prompt, which catches up. Each terminal shows the very
# screen the host shows at the retry prompt, which is q7-sim's for the host's recording, and ends
# with the host's game. A wrong room code given to q7 --join is refused before the terminal is
# taken. Where the page can be built, the page served by the host follows the game too in headless
# Chromium and in Firefox ESR (tests/web/party_page.py), to q7-sim's very dots at the retry prompt.
source "$(dirname "$0")/party_lib.bash" "$@"
sim=$build/q7-sim
[ -x "$sim" ] || { echo "SKIP: $sim is not built"; exit 0; }
# The page, built as the web tests build it (under their lock, into the build folder), and the
# browsers there are to follow in.
browsers=()
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 &&
    browsers+=(chromium)
command -v firefox-esr >/dev/null 2>&1 || command -v firefox >/dev/null 2>&1 && browsers+=(firefox)
if command -v emcmake >/dev/null 2>&1 && [ ${#browsers[@]} -gt 0 ]; then
    bash -c 'source "$1/web_lib.bash" "$2" && web_build' _ "$(dirname "$0")" "$build" >"$work/web_build" 2>&1 ||
        { cat "$work/web_build"; fail "the page could not be built"; }
else
    browsers=()
    echo "the page is left out: no Emscripten or no browser"
fi

host_party --record "$work/game.q7rec" a b

follower_sockets=()
stop_followers() { for s in "${follower_sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done; }
trap 'stop_followers; cleanup' EXIT
# follower_wait NAME TEXT SECONDS: polls the follower's pane until it shows TEXT.
follower_wait() {
    local i
    for ((i = 0; i < $3 * 20; i++)); do
        tmux -L "$socket-$1" capture-pane -p -t t >"$work/$1" 2>/dev/null
        grep -qF -- "$2" "$work/$1" && return 0
        sleep 0.05
    done
    echo "--- $1's pane:"
    cat "$work/$1"
    return 1
}
# follow NAME CODE: q7 --join in a tmux server of its own, given CODE and watching.
follow() {
    tmux -L "$socket-$1" -f /dev/null new-session -d -s t -x 100 -y 30 \
        "env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy $q7 --join 127.0.0.1:$port; echo \$? >$work/$1.rc; sleep 60" ||
        fail "cannot start tmux for $1"
    follower_sockets+=("$socket-$1")
    follower_wait "$1" "room code" 10 || fail "$1: no question for the room code"
    tmux -L "$socket-$1" send-keys -t t "$2" Enter
    follower_wait "$1" "your seat" 10 || fail "$1: no question for the seat"
    tmux -L "$socket-$1" send-keys -t t Enter
}

follow wrong 000000
follower_wait wrong "refused: wrong room code" 10 || fail "a wrong room code was not refused"
follow early "$code"

page_devices=()
for kind in "${browsers[@]}"; do
    PYTHONPATH="$party_tests/../web" timeout 200 python3 -u "$party_tests/../web/party_page.py" \
        "http://127.0.0.1:$port/?party" "$code" "$work" "$work/game.q7rec" "$sim" "$kind" \
        >"$work/$kind.out" 2>&1 &
    page_devices+=($!)
done
for kind in "${browsers[@]}"; do
    wait_file "$work/${kind}_joined" 60 || { cat "$work/$kind.out"; fail "$kind: the page did not join"; }
done
party_py party_play.py "$socket" "$port" "$code" "$work/game.q7rec" "$work" >"$work/devices" 2>&1 &
devices=$!
wait_file "$work/at_retry" 120 || { cat "$work/devices"; fail "the devices did not reach the retry prompt"; }
follower_wait early "再挑戦" 20 || fail "early: no retry prompt"
follow late "$code"
follower_wait late "再挑戦" 30 || fail "late: did not catch up"
# The host stays at the retry prompt until every page has shown it too: a page slower to follow
# (two browsers beside the host on two busy cores) must not see the game move on under it.
for kind in "${browsers[@]}"; do
    wait_file "$work/${kind}_at_retry" 120 || { cat "$work/$kind.out"; fail "$kind: the page showed no retry prompt"; }
done
touch "$work/go_on"
wait $devices || { cat "$work/devices"; fail "the devices' round (the host ended with $(cat "$work/rc" 2>/dev/null))"; }
expect_ended 1 "the party game"
for i in "${!page_devices[@]}"; do
    wait "${page_devices[$i]}" || { cat "$work/${browsers[$i]}.out"; fail "${browsers[$i]}: the page as a device"; }
done
for name in early late; do
    wait_file "$work/$name.rc" 20 ||
        fail "$name: did not end with the host's game: $(tmux -L "$socket-$name" capture-pane -p -t t)"
    [ "$(cat "$work/$name.rc")" = 1 ] || fail "$name: exit status $(cat "$work/$name.rc")"
done

# The screen before the ESC that opened the quit question, the key before the last: the host's,
# each follower's and q7-sim's.
keys=$(grep -cE '^(key|type) ' "$work/game.q7rec")
awk -v at=$((keys - 1)) '/^(key|type) / { n++; if (n == at) print "screen" } { print }' \
    "$work/game.q7rec" >"$work/looks.q7rec"
"$sim" --script "$work/looks.q7rec" >"$work/sim" 2>"$work/sim_errors"
[ $? = 1 ] || fail "q7-sim did not play the recording to the game's end: $(cat "$work/sim_errors")"
panes="at_retry early late"
for kind in "${browsers[@]}"; do panes+=" ${kind}_at_retry"; done
for pane_file in $panes; do
    same_screen "$work/$pane_file" "$work/sim" 1 || fail "$pane_file: not q7-sim's screen at the retry prompt"
done
echo "PASS"
