#!/usr/bin/env bash
# In a terminal larger than the PC's screen the game is black all around: every cell outside
# the 80x25 too, again after a resize and after Ctrl-L.
source "$(dirname "$0")/terminal_lib.bash" "$@"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }

# Cells outside the PC's screen (beside it, below it, the far corner) and one on it: polled,
# as the frame after a resize or Ctrl-L comes when the game next waits.
black_outside() {
    local columns=$1 rows=$2 spot
    for spot in "1 81" "12 $columns" "26 1" "$rows 40" "$rows $columns" "5 5"; do
        set -- $spot
        [ "$(colours_at "$1" "$2" | cut -d' ' -f2)" = 16 ] || { bad="$1,$2: $(colours_at "$1" "$2")"; return 1; }
    done
}
expect_black_outside() {
    local what=$1 i
    for ((i = 0; i < 100; i++)); do
        black_outside "$2" "$3" && return 0
        sleep 0.1
    done
    fail "$what: not black at $bad"
}

shell 100 30
tm send-keys -t t "printf '\\033[47m'; clear" Enter # a light terminal's blank
wait_gone "clear" 5
run_q7
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "the title does not run"
expect_black_outside "100x30" 100 30

tm resize-window -t t -x 110 -y 34
expect_black_outside "resized to 110x34" 110 34

# Something else writes to the terminal and erases it in its own colours; Ctrl-L draws
# everything afresh, black all around again.
printf '\033[0m\033[2J' >"$(tm display -p -t t '#{pane_tty}')"
black_outside 110 34 && fail "the terminal was not erased from outside"
tm send-keys -t t C-l
expect_black_outside "after Ctrl-L" 110 34
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C"
echo "PASS"
