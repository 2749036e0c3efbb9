#!/usr/bin/env bash
# q7 --lang en in tmux: at 80x28 the English of what the game says stands in the three rows
# below the PC's screen, and the PC's screen itself, colours and all, is the one a game without
# it shows at the same prompts; F12 shows the key to the screen in its place and F12 again
# brings the screen back as it was, the game never hearing it; at 80x25 the game plays as ever and says once, at its end, how
# many rows the subtitles need; Q7_LANG asks for them too, and a language without a catalogue
# is refused by --lang and passed over from Q7_LANG with one line.
source "$(dirname "$0")/terminal_lib.bash" "$@"

# The PC's 25 rows as tmux holds them, with their colours.
pc_screen() { tm capture-pane -e -p -t t | head -n 25; }

# One game from the title to the start prompt, keeping the PC's screen at each prompt.
to_start_prompt() {
    local kept=$1
    wait_unless_ended "賭けますか" 20 || fail "$kept: no number prompt"
    sleep 0.3
    pc_screen >"$work/$kept-number"
    tm send-keys -t t 5 Enter
    wait_for "いくら賭けますか" 5 || fail "$kept: no stake prompt"
    sleep 0.3
    pc_screen >"$work/$kept-stake"
    tm send-keys -t t Enter
    wait_for "スペースキーで" 5 || fail "$kept: no start prompt"
    sleep 0.3
    pc_screen >"$work/$kept-start"
    tm capture-pane -p -t t | head -n 25 >"$work/$kept-start-text"
}

# Without English, in the same 80x28 terminal.
shell 80 28
run_q7 太郎
to_start_prompt plain
tm send-keys -t t Space
wait_gone "・・" 5 || fail "the ball did not start"
tm send-keys -t t Space
wait_for "再挑戦" 30 || fail "the ball did not stop"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
tm send-keys -t t Enter
expect_ended 1 "plain game"

shell 80 28
run_q7 --lang en 太郎
to_start_prompt english
for prompt in number stake start; do
    cmp -s "$work/plain-$prompt" "$work/english-$prompt" ||
        fail "the PC's screen at the $prompt prompt differs with --lang en:
$(diff "$work/plain-$prompt" "$work/english-$prompt")"
done
at_column 28 1 "You have 1,000 yen; 100 yen on 5, start" || fail "no English start below the screen"
at_column 26 1 "How much do you stake? You have 1,000 yen" || fail "the stake prompt's English went"
tm send-keys -t t F12
wait_for "Key to the screen (F12: back to the game)" 5 || fail "F12 did not show the key"
at_column 3 2 "８００万円以上" || fail "the key does not show the goal as the screen does"
at_column 3 24 "8 million yen or more" || fail "the key does not give the goal's English"
grep -q "^ ５に賭け  *bets on 5$" "$work/screen" || fail "the key lacks the bet's label"
tm send-keys -t t F12
wait_gone "Key to the screen" 5 || fail "F12 again did not bring the screen back"
sleep 0.3
# Its text: the blanks the key covered may be drawn back in another pen, which shows nothing.
tm capture-pane -p -t t | head -n 25 >"$work/english-after-key"
cmp -s "$work/english-start-text" "$work/english-after-key" ||
    fail "the PC's screen after the key is not the one before it:
$(diff "$work/english-start-text" "$work/english-after-key")"
at_column 28 1 "You have 1,000 yen; 100 yen on 5, start" || fail "the subtitles changed under the key"
tm send-keys -t t Space
wait_gone "・・" 5 || fail "the ball did not start"
tm send-keys -t t Space
wait_for "The result is" 30 || fail "no English result below the screen"
grep -q "^The result is [0-9]*\. .*yen.* Retry = Return" "$work/screen" ||
    fail "the result's English is not whole"
tm send-keys -t t Escape
wait_for "Do you really want to quit? YES = RETURN, NO = SPACE?" 5 || fail "no English quit question"
tm send-keys -t t Enter
expect_ended 1 "English game"
capture
grep -q "subtitles" "$work/screen" && fail "a terminal with room for the subtitles was told it had none"

# 80x25: no row for them, said once at the end; asked for by Q7_LANG this time.
shell 80 25
tm send-keys -t t "export Q7_LANG=en" Enter
run_q7
wait_unless_ended "賭けますか" 20 || fail "80x25: no number prompt"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "80x25: ESC did not ask to quit"
tm send-keys -t t Enter
expect_ended 1 "80x25"
capture
[ "$(grep -c "subtitles need a terminal of 26 rows or more" "$work/screen")" = 1 ] || fail "80x25: the rows needed were not said once"

# A language without a catalogue: refused by --lang, passed over from Q7_LANG.
"$q7" --lang xx </dev/null >"$work/out" 2>&1
[ $? = 2 ] || fail "--lang xx did not end with 2"
grep -q "no catalogue for the language 'xx'" "$work/out" || fail "--lang xx: $(cat "$work/out")"
shell 80 25
tm send-keys -t t "export Q7_LANG=xx" Enter
run_q7
wait_unless_ended "賭けますか" 20 || fail "Q7_LANG=xx: the game did not start"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "Q7_LANG=xx: ESC did not ask to quit"
tm send-keys -t t Enter
expect_ended 1 "Q7_LANG=xx"
capture
grep -q "Q7_LANG: no catalogue for the language 'xx'" "$work/screen" || fail "Q7_LANG=xx was not said"
echo "PASS"
