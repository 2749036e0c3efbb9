#!/usr/bin/env bash
# A real game recorded in tmux and played again: bets, HELP and back, a spin stopped by SPACE at
# a moment of our choosing, the retry prompt, quitting. q7-sim plays the recording to the very
# screens the pane showed; a game cut off by SIGTERM in the middle of a spin replays up to that
# point; q7 --replay shows a recording in the terminal and ends at its end or at any key.
source "$(dirname "$0")/terminal_lib.bash" "$@"
sim=$build/q7-sim
[ -x "$sim" ] || { echo "SKIP: $sim is not built"; exit 0; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }
export SDL_AUDIODRIVER=dummy

# The keys the recording gave, one word each.
recorded_keys() { sed -n 's/^key //p; s/^type /type:/p' "$1" | tr '\n' ' '; }

# --- A whole game, recorded.
shell 80 25
run_q7 --record "$work/game.q7rec"
wait_for "賭けますか" 20 || fail "no number prompt"
panic_round_trip
bet_and_spin 0.7
wait_for "終了＝エスケープ" 30 || fail "no retry prompt"
capture
cp "$work/screen" "$work/at_retry"
tm send-keys -t t Enter
wait_for "なん番に賭けますか" 10 || fail "retry did not start the next round"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
capture
cp "$work/screen" "$work/at_quit"
tm send-keys -t t Enter
expect_ended 1 "the recorded game"

keys=$(recorded_keys "$work/game.q7rec")
[ "$keys" = "HELP HELP 5 ENTER ENTER SPACE SPACE ENTER ESC ENTER " ] ||
    fail "the recording holds the keys $keys"
# Screens asked for before the retry key and before the last key; the keys themselves as they were.
awk '/^key / { n++; if (n == 8 || n == 10) print "screen" } { print }' "$work/game.q7rec" \
    >"$work/looks.q7rec"
"$sim" --script "$work/looks.q7rec" >"$work/sim" 2>"$work/sim_errors"
status=$?
[ "$status" = 1 ] || fail "q7-sim of the recording ended with $status: $(cat "$work/sim_errors")"
same_screen "$work/at_retry" "$work/sim" 1 || fail "the retry prompt is not the one played"
same_screen "$work/at_quit" "$work/sim" 2 || fail "the quit question is not the one played"
# And the recording as it is: the same end, and the game's last screen as q7 left it.
"$sim" --script "$work/game.q7rec" >"$work/sim_plain" || [ $? = 1 ] || fail "q7-sim refused it"
capture
tail -n 26 "$work/sim_plain" | tail -n 25 | grep -v '^ *$' >"$work/sim_last" || true
while read -r line; do
    grep -qF -- "$(echo "$line" | tr -d ' ─┌┐└┘│')" <(tr -d ' ─┌┐└┘│' <"$work/screen") ||
        fail "the last screen q7 left is not the replay's: $line"
done <"$work/sim_last"

# --- q7 --replay: at four times the pace to the game's own end, the terminal as before.
run_q7 --replay "$work/game.q7rec" --speed 4
wait_for "賭けますか" 20 || fail "the replay shows no number prompt"
expect_ended 1 "the replay to its end"
# Any key ends a replay at once.
run_q7 --replay "$work/game.q7rec"
wait_for "賭けますか" 20 || fail "the replay shows no number prompt"
tm send-keys -t t x
expect_ended 0 "a replay ended by a key"

# --- A game cut off by SIGTERM while the ball runs.
run_q7 --record "$work/cut.q7rec"
wait_for "賭けますか" 20 || fail "no number prompt"
tm send-keys -t t 9 Enter
wait_for "いくら賭けますか" 5 || fail "no stake prompt"
tm send-keys -t t Enter
wait_for "スペースキーで" 5 || fail "no start prompt"
tm send-keys -t t Space
wait_gone "・・" 5 || fail "the ball did not start"
sleep 1.5
kill -TERM "$(cat "$work/pid")"
expect_ended 143 "SIGTERM"
[ "$(tail -c 1 "$work/cut.q7rec" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "the cut recording ends in the middle of a line"
"$sim" --trace --script "$work/cut.q7rec" >"$work/cut_sim" 2>"$work/cut_errors"
status=$?
[ "$status" = 3 ] || fail "the cut recording replayed with status $status: $(cat "$work/cut_errors")"
[ ! -s "$work/cut_errors" ] || fail "the cut recording replayed with: $(cat "$work/cut_errors")"
# The ball ran on after the last key, as long as the recording saw it run.
ticks=$(grep -c ' tone 3000$' "$work/cut_sim")
[ "$ticks" -ge 20 ] || fail "the replay stopped the ball after $ticks moves"
echo "PASS"
