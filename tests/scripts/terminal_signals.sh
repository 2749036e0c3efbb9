#!/usr/bin/env bash
# q7 ended and stopped from outside in tmux: Ctrl-C, SIGTERM and SIGHUP end it at once with
# the terminal as before; Ctrl-Z gives the terminal back to the shell and fg brings the game
# back; a terminal too small shows a notice until it is enlarged.
source "$(dirname "$0")/terminal_lib.bash" "$@"

shell 80 25
for end in "C-c 130" "TERM 143" "HUP 129"; do
    set -- $end
    run_q7
    wait_for "●" 10 || fail "$1: the title does not run"
    if [ "$1" = C-c ]; then
        tm send-keys -t t C-c
    else
        kill -"$1" "$(cat "$work/pid")"
    fi
    expect_ended "$2" "$1"
done

# Ctrl-Z during the title: the shell gets the terminal as it was; fg, and the game goes on.
# q7 is the job's only process here, as when a person types q7 at the prompt: then the shell
# speaks only after q7 has given the terminal back.
rm -f "$work/pid" "$work/rc" "$work/before" "$work/after"
tm send-keys -t t "stty -a >$work/before; sh -c 'echo \$\$ >$work/pid; exec $q7'" Enter
wait_file "$work/pid" 10 || fail "Ctrl-Z: q7 did not start"
wait_for "●" 10 || fail "Ctrl-Z: the title does not run"
tm send-keys -t t C-z
wait_for "Stopped" 10 || fail "Ctrl-Z did not stop q7 (state: $(ps -o stat= -p "$(cat "$work/pid")"))"
# (The shell puts its own terminal settings back while a job is stopped, so only what q7
# alone can give back is looked at here.)
[ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "Ctrl-Z: still on the alternate screen"
[ "$(tm display -p -t t '#{cursor_flag}')" = 1 ] || fail "Ctrl-Z: cursor hidden"
tm send-keys -t t "fg; echo \$? >$work/rc; stty -a >$work/after" Enter
wait_gone "Stopped" 10 || fail "fg: the game screen did not come back"
[ "$(tm display -p -t t '#{alternate_on}')" = 1 ] || fail "fg: not on the alternate screen"
wait_for "Q7.EXE" 20 || fail "fg: the game does not go on"
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C after fg"

# Too small: a notice, the game waiting underneath; enlarged, the game goes on.
shell 60 20
run_q7
wait_for "Please enlarge it." 10 || fail "no notice in a 60x20 terminal"
grep -qF "60x20" "$work/screen" || fail "the notice does not give the size"
tm resize-window -t t -x 80 -y 25
wait_for "ＲＯＵＬＥＴＴＥ" 20 || fail "enlarged: the title does not go on"
at_column 11 27 "ＲＯＵＬＥＴＴＥ  ＧＡＭＥ" || fail "enlarged: title line"
tm resize-window -t t -x 70 -y 25
wait_for "Please enlarge it." 10 || fail "made narrow again: no notice"
tm send-keys -t t C-c
expect_ended 130 "Ctrl-C under the notice"
echo "PASS"
