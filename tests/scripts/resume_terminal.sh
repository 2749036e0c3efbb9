#!/usr/bin/env bash
# A game in tmux whose window is killed, once at the start prompt and once while the ball runs,
# is taken up again by q7 --resume in a new terminal: the very screen comes back, the game plays
# on, and its kept recording, written after what was there, replays in q7-sim to the screen the
# pane shows. A game that ends by itself leaves nothing to resume.
source "$(dirname "$0")/terminal_lib.bash" "$@"
sim=$build/q7-sim
[ -x "$sim" ] || { echo "SKIP: $sim is not built"; exit 0; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }
export SDL_AUDIODRIVER=dummy
export XDG_STATE_HOME=$work/state

# kill_window: closes the terminal under q7, as a person closing its window does, and waits
# until q7 has gone.
kill_window() {
    local pid i
    pid=$(cat "$work/pid")
    tm kill-window -t t >/dev/null 2>&1
    for ((i = 0; i < 200; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    fail "q7 outlived its terminal"
}

# The one game kept, and that it replays to what the pane shows now.
kept_game() {
    local games=("$XDG_STATE_HOME"/q7/q7-*.q7rec)
    [ "${#games[@]}" = 1 ] && [ -f "${games[0]}" ] || fail "kept games: ${games[*]}"
    echo "${games[0]}"
}
replays_to_pane() {
    "$sim" --script "$(kept_game)" >"$work/sim" 2>"$work/sim_errors"
    [ $? = 3 ] || fail "q7-sim of the kept game: $(cat "$work/sim_errors")"
    capture
    same_screen "$work/screen" "$work/sim" 0 || fail "$1: the kept game replays to another screen"
}

# --- Cut off at the start prompt.
shell 80 25
run_q7
wait_for "賭けますか" 20 || fail "no number prompt"
tm send-keys -t t 5 Enter
wait_for "いくら賭けますか" 5 || fail "no stake prompt"
tm send-keys -t t Enter
wait_for "スペースキーで" 5 || fail "no start prompt"
capture
cp "$work/screen" "$work/at_start"
kill_window
"$sim" --script "$(kept_game)" >"$work/sim" 2>&1
same_screen "$work/at_start" "$work/sim" 0 || fail "the kept game does not replay to the start prompt"

shell 80 25
run_q7 --resume
wait_for "スペースキーで" 10 || fail "q7 --resume shows no start prompt"
capture
diff "$work/at_start" "$work/screen" >"$work/diff" || fail "not the screen left: $(cat "$work/diff")"
tm send-keys -t t Space
wait_gone "・・" 5 || fail "the ball did not start after the resume"
sleep 0.6
tm send-keys -t t Space
wait_for "終了＝エスケープ" 30 || fail "no retry prompt after the resumed round"
replays_to_pane "after the resumed round"

# --- Cut off while the ball runs: it runs on after the resume.
tm send-keys -t t Enter
wait_for "なん番に賭けますか" 10 || fail "retry did not start the next round"
tm send-keys -t t 9 Enter
wait_for "いくら賭けますか" 5 || fail "no stake prompt"
tm send-keys -t t Enter
wait_for "スペースキーで" 5 || fail "no start prompt"
tm send-keys -t t Space
wait_gone "・・" 5 || fail "the ball did not start"
sleep 1.5
kill_window

shell 80 25
run_q7 --resume
wait_for "９に賭け" 10 || fail "q7 --resume does not show the round's bet"
tm send-keys -t t Space
wait_for "終了＝エスケープ" 30 || fail "no retry prompt after the ball resumed"
replays_to_pane "after the ball resumed"

# --- Ended by itself: nothing is left to resume.
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
tm send-keys -t t Enter
expect_ended 1 "the resumed game"
ls "$XDG_STATE_HOME"/q7/q7-*.q7rec >/dev/null 2>&1 && fail "a game that ended is still kept"
run_q7 --resume
expect_ended 2 "q7 --resume after the end"
wait_for "no unfinished game to resume" 5 || fail "q7 --resume after the end says nothing"
echo "PASS"
