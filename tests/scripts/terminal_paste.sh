#!/usr/bin/env bash
# 10 KB pasted at a name prompt of a three-player game in tmux: the field takes what it holds
# (16 bytes), the rest is dropped, and Enter goes on to the next name at once, not after
# minutes of refusals. The same paste unbracketed is a flood of keys: 16 of them are held.
source "$(dirname "$0")/terminal_lib.bash" "$@"

shell 80 25
run_q7 3
wait_for "親になる最初の方＝" 20 || fail "no name prompt"
head -c 10240 /dev/zero | tr '\0' x >"$work/paste"
tm load-buffer -b p "$work/paste"
tm paste-buffer -p -b p -t t
wait_for "最初の方＝ xxxxxxxxxxxxxxxx" 10 || fail "the paste did not fill the name"
grep -qF "xxxxxxxxxxxxxxxxx" "$work/screen" && fail "the name took more than 16 bytes"
tm send-keys -t t Enter
wait_for "次の方のお名前＝" 10 || fail "Enter after the paste did not reach the next name"

# Unbracketed, the paste is as many keys as bytes: 16 are held (the name is full, the rest
# refused), the others dropped; Enter typed after them goes on within seconds.
tm paste-buffer -b p -t t
wait_for "お名前＝ xxxxxxxxxxxxxxxx" 10 || fail "the unbracketed paste did not fill the name"
# (Enter is typed again each second until it is taken: one typed while the queue is full is
# dropped, and two taken go on past the third name.)
next="3 次の方のお名前＝|このメンバーで開始"
for i in $(seq 1 30); do
    capture
    grep -qE "$next" "$work/screen" && break
    tm send-keys -t t Enter
    sleep 1
done
capture
grep -qE "$next" "$work/screen" || fail "Enter is not taken 30 s after an unbracketed paste"
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C after the names"
echo PASS
