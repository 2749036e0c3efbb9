#!/usr/bin/env bash
# SIGTSTP then SIGCONT, and SIGWINCH, at random moments of one game in tmux: stopped, q7 gives
# the terminal back (cursor visible, normal screen); continued with fg, the game comes back
# and goes on; resized and signalled, it goes on; at the end the terminal is as before and the
# game's folder holds nothing.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/faults_lib.bash"

# q7 as the job's only process, as a person starts it: then Ctrl-Z and kill -TSTP stop it
# and the shell speaks only once q7 has given the terminal back.
start_job() {
    rm -f "$work/pid" "$work/rc" "$work/before" "$work/after"
    tm send-keys -t t "stty -a >$work/before; sh -c 'echo \$\$ >$work/pid; exec $q7'" Enter
    wait_file "$work/pid" 10 || fail "q7 did not start"
}

# stop_and_go HOW WHAT: stops q7 (HOW: C-z, the key, or TSTP, the signal from outside),
# checks the terminal is the shell's, brings it back with fg and checks the game is back.
stopped=0
stop_and_go() {
    local how=$1 what=$2
    if [ "$how" = C-z ]; then
        tm send-keys -t t C-z
    else
        kill -TSTP "$(cat "$work/pid")"
    fi
    wait_for "Stopped" 10 || fail "$how at $what: q7 did not stop"
    [ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "$how at $what: still on the alternate screen"
    [ "$(tm display -p -t t '#{cursor_flag}')" = 1 ] || fail "$how at $what: cursor hidden"
    pause_between 0 500
    tm send-keys -t t "clear; fg" Enter
    wait_gone "Stopped" 10 || fail "fg after $how at $what: the game did not come back"
    wait_for "Q7.EXE" 20 || wait_for "ＲＯＵＬＥＴＴＥ" 5 || fail "fg after $how at $what: no game screen"
    [ "$(tm display -p -t t '#{alternate_on}')" = 1 ] || fail "fg after $how at $what: not on the alternate screen"
    injected[TSTP+CONT]=$((${injected[TSTP+CONT]:-0} + 1))
}

# resize WHAT: SIGWINCH from outside, a real resize and back, SIGWINCH again: the game stays.
resize() {
    local what=$1
    kill -WINCH "$(cat "$work/pid")"
    tm resize-window -t t -x $((81 + RANDOM % 40)) -y $((25 + RANDOM % 10))
    pause_between 0 300
    tm resize-window -t t -x 80 -y 25
    kill -WINCH "$(cat "$work/pid")"
    injected[WINCH]=$((${injected[WINCH]:-0} + 2))
    wait_for "Q7.EXE" 10 || wait_for "ＲＯＵＬＥＴＴＥ" 5 || fail "resized at $what: no game screen"
}

game_shell
start_job
wait_for "●" 10 || fail "the title does not run"
pause_between 0 2000
stop_and_go C-z title
resize title
to_prompt "after the title"
stop_and_go TSTP prompt
resize prompt
tm send-keys -t t x # a refused key: the error tune
pause_between 0 300
stop_and_go C-z refusal
to_prompt "after the refusal"
tm send-keys -t t 5 Enter Enter
wait_for "スタート" 10 || fail "no start prompt"
tm send-keys -t t Space
pause_between 100 1000
resize running
stop_and_go TSTP running
tm send-keys -t t Space
pause_between 100 2000
stop_and_go C-z slowing
resize slowing
wait_for "再挑戦" 30 || fail "the round does not end after the stops"

tm send-keys -t t C-c
# The shell runs the rest of the line once fg has ended.
tm send-keys -t t "echo \$? >$work/rc; stty -a >$work/after" Enter
expect_ended 130 "Ctrl-C after the stops"
folder_untouched "the stopped game"
report_injected
echo PASS
