#!/usr/bin/env bash
# q7 played in tmux at 80x25 and at 120x40: the title and the screens that exist with every
# glyph in its column, the keys of the real keyboard, and the terminal as before at the end.
source "$(dirname "$0")/terminal_lib.bash" "$@"

title_and_banner() {
    local size=$1
    # The title stands for a moment only: both lines are checked on the capture that found it.
    wait_for "ＺＯＲＶＡＮＥ" 20 || fail "$size: no title"
    seen_at_column 11 27 "ＲＯＵＬＥＴＴＥ  ＧＡＭＥ" || fail "$size: title line 1"
    seen_at_column 13 27 "ＺＯＲＶＡＮＥ" || fail "$size: title line 2"
    wait_for "Q7.EXE" 20 || fail "$size: no banner"
    at_column 1 2 "ルーレットゲーム (ゾルヴェイン) Q7.EXE" || fail "$size: banner"
}

ring() {
    local size=$1
    at_column 4 35 "○ ○ ○ ○" || fail "$size: top row of the ring"
    at_column 5 33 "○    ◎" || fail "$size: cell 0"
    at_column 7 39 "●" || fail "$size: the resting ball"
    # tmux draws ambiguous glyphs one cell wide and says so when asked: the line drawing
    # fills both cells of each glyph, the window is a closed box, the rules unbroken.
    at_cells 13 36 "┌──────┐" || fail "$size: number window top"
    at_cells 14 36 "│ ・・ │" || fail "$size: number window sides"
    at_cells 15 36 "└──────┘" || fail "$size: number window bottom"
    at_cells 3 1 "┌─８００万円以上" || fail "$size: goal ladder"
    at_cells 11 1 "──────────────────" || fail "$size: ladder rule"
    at_cells 12 67 "──────────────" || fail "$size: legend rule"
}

for size in "80 25" "120 40"; do
    shell $size
    run_q7
    title_and_banner "$size"
    if wait_unless_ended "賭けますか" 10; then
        ring "$size"
        if [ "$size" = "80 25" ]; then
            panic_round_trip
            # A bet on 5, the default stake, the ball run and stopped.
            bet_and_spin 1
            wait_for "結果は" 30 || fail "the ball did not stop"
            # The number window shows the result in full-width digits.
            result=$(grep -o '結果は *[0-9]*' "$work/screen" | grep -o '[0-9]*$')
            label=$(printf '%02d' "$result" | sed 'y/0123456789/０１２３４５６７８９/')
            at_column 14 38 "$label" || fail "the window does not show $result"
            wait_for "終了＝エスケープ" 10 || fail "no retry prompt"
        fi
        # ESC asks whether to quit; RETURN says yes.
        tm send-keys -t t Escape
        wait_for "終了してもよろしいですか" 5 || fail "$size: ESC did not ask to quit"
        tm send-keys -t t Enter
    fi
    expect_ended 1 "$size: quit"
done
echo "PASS"
