#!/usr/bin/env bash
# In a terminal larger than the PC's screen the game is black all around: every cell outside
# the 80x25 too, again after a resize and after Ctrl-L.
source "$(dirname "$0")/terminal_lib.bash" "$@"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }

# Cells outside the PC's screen (beside it, below it, the far corner) and one on it.
expect_black_outside() {
    local what=$1 columns=$2 rows=$3 spot
    for spot in "1 81" "12 $columns" "26 1" "$rows 40" "$rows $columns"; do
        set -- $spot
        [ "$(colours_at "$1" "$2" | cut -d' ' -f2)" = 16 ] ||
            fail "$what: cell $1,$2 is $(colours_at "$1" "$2"), not black"
    done
    [ "$(colours_at 5 5 | cut -d' ' -f2)" = 16 ] || fail "$what: the PC's screen is not black"
}

shell 100 30
tm send-keys -t t "printf '\\033[47m'; clear" Enter # a light terminal's blank
wait_gone "clear" 5
run_q7
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "the title does not run"
expect_black_outside "100x30" 100 30

tm resize-window -t t -x 110 -y 34
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "resized: the title is gone"
sleep 0.3 # the frame after the resize
expect_black_outside "resized to 110x34" 110 34

# Ctrl-L draws everything afresh; whatever scribbled on the terminal goes.
tm send-keys -t t C-l
sleep 0.3
expect_black_outside "after Ctrl-L" 110 34
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C"
echo "PASS"
