#!/usr/bin/env bash
# In a terminal far too small the notice is wrapped to fit: the size needed and the size there
# stay readable, whole on their rows; enlarged, the game goes on.
source "$(dirname "$0")/terminal_lib.bash" "$@"

shell 10 5
run_q7
wait_for "80x25" 10 || fail "10x5: the size needed is not shown whole"
grep -qF "10x5" "$work/screen" || fail "10x5: the size there is not shown whole"
[ "$(grep -c . "$work/screen")" -le 5 ] || fail "10x5: more rows than the terminal has"
awk 'length($0) > 10 { bad = 1 } END { exit bad }' "$work/screen" || fail "10x5: a line wider than the terminal"
tm resize-window -t t -x 80 -y 25
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "enlarged: the title does not go on"
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C"
echo "PASS"
