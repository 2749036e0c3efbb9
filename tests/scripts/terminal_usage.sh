#!/usr/bin/env bash
# q7 '?' leaves the usage text on the normal screen above the shell's prompt, in its colours;
# q7 without a terminal says so in one line and exits with status 2.
source "$(dirname "$0")/terminal_lib.bash" "$@"

# Without a terminal (nor a display for a window): one line on standard error, status 2,
# nothing on standard output.
env -u DISPLAY -u WAYLAND_DISPLAY "$q7" </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "without a terminal: status $status, want 2"
[ "$(wc -l <"$work/err")" = 1 ] || fail "without a terminal: want one line, got: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "without a terminal: something on standard output"

for size in "80 25" "120 40"; do
    shell $size
    tm send-keys -t t "clear" Enter
    wait_gone "clear" 5
    run_q7 '?'
    expect_ended 1 "$size: usage"
    capture
    grep -qF "A>Q7 ?[CR] で、コマンド表示。" "$work/screen" || fail "$size: no usage text"
    last_usage=$(grep -nF "A>Q7 ?[CR] で、コマンド表示。" "$work/screen" | cut -d: -f1)
    heading=$(grep -nF "ルーレットゲーム (ゾルヴェイン) Q7.EXE" "$work/screen" | cut -d: -f1)
    prompt=$(grep -n '^\$ *$' "$work/screen" | tail -1 | cut -d: -f1)
    [ -n "$prompt" ] && [ "$prompt" -gt "$last_usage" ] || fail "$size: the prompt is not below the usage text"
    [ $((last_usage - heading)) = 12 ] || fail "$size: the usage text lost its rows"
    at_column "$last_usage" 3 "A>Q7 ?[CR] で、コマンド表示。" || fail "$size: last usage line"
    at_column $((heading + 2)) 5 "コマンドラインから" || fail "$size: first usage line"
    at_column $((heading + 10)) 3 "A>Q7 (名前) (名前) . . . [CR] で、同時多人数プレイ {８人まで}。" || fail "$size: usage line"
    # In the colours the game left: the heading cyan, the text white, on black from the blank
    # first row down; the prompt in the terminal's own colours.
    [ "$(colours_at "$heading" 2)" = "51 16" ] || fail "$size: the heading is $(colours_at "$heading" 2), not cyan on black"
    [ "$(colours_at $((heading + 2)) 5)" = "231 16" ] || fail "$size: the text is $(colours_at $((heading + 2)) 5)"
    [ "$(colours_at $((heading - 1)) 1 | cut -d' ' -f2)" = 16 ] || fail "$size: no blank first row on black"
    [ "$(colours_at "$prompt" 1)" = "default default" ] || fail "$size: the prompt is $(colours_at "$prompt" 1)"
done

# A terminal with no alternate screen (GNU screen as it comes; tmux told so): the game's last
# frame does not stay around the shell's prompt. Ended in the middle of the game, the screen is
# erased and the prompt comes on the bottom row.
shell 80 25
tm set-window-option -g alternate-screen off >/dev/null
run_q7
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "no alternate screen: the title does not run"
tm send-keys -t t C-c
expect_ended 130 "no alternate screen: Ctrl-C"
capture
! grep -qF "ＲＯＵＬＥＴＴＥ" "$work/screen" || fail "no alternate screen: the game's last frame stays"
prompt=$(grep -n '^\$ *$' "$work/screen" | tail -1 | cut -d: -f1)
[ "$prompt" = 25 ] || fail "no alternate screen: the prompt is on row $prompt, not the bottom one"
echo "PASS"
