#!/usr/bin/env bash
# q7 --replay works in a folder of its own under TMPDIR, so that the proof file the replayed
# game writes never touches the player's. Ended by SIGHUP, SIGTERM, SIGUSR1 or SIGALRM at the
# title or after the proof is written, or by its terminal closed, it leaves TMPDIR as it found
# it; with the status
# a shell expects and the terminal given back where a shell is left to see them. The window
# (under SDL's offscreen driver) does the same; the same list of signals ends both.
source "$(dirname "$0")/terminal_lib.bash" "$@"
sim=$build/q7-sim
[ -x "$sim" ] || { echo "SKIP: $sim is not built"; exit 0; }
# Both run from other folders.
sim=$(cd "$build" && pwd)/q7-sim
q7=$(cd "$build" && pwd)/q7
export SDL_AUDIODRIVER=dummy
sims=$(cd "$(dirname "$0")/../web/sims" && pwd)
window_pid=
trap '[ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null; cleanup' EXIT

# The temporary folder of q7 and of nothing else here (the tmux servers keep theirs apart).
scratch=$work/tmp
mkdir "$scratch"
export TMPDIR=$scratch

# A recording of four exact hits to the first goal and its proof file, after which the retry
# prompt stands for ten minutes.
awk '{ print } /^screen$/ && ++n == 4 { print "wait 600000"; print "key ESC"; exit }' \
    "$sims/solo_goal.txt" >"$work/goal.txt"
(cd "$work" && "$sim" --clock '2024-05-06 07:08:09' --script goal.txt --record goal.q7rec \
    >/dev/null 2>"$work/sim_errors")
[ -s "$work/8m_clear.txt" ] || fail "the recording does not reach the goal: $(cat "$work/sim_errors")"
recording=$work/goal.q7rec

left_in_scratch() { ls -A "$scratch"; }

# The replay's folder, once it holds the proof file.
wait_for_proof() {
    local i
    for ((i = 0; i < 400; i++)); do
        compgen -G "$scratch/q7-replay-*/8m_clear.txt" >/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# to_moment MOMENT: the replay (started at the matching speed) brought there.
to_moment() {
    case $1 in
    title) # the folder made, nothing in it yet
        wait_for "●" 20 || fail "$1: the title does not run"
        compgen -G "$scratch/q7-replay-*" >/dev/null || fail "$1: no folder for the replay" ;;
    goal)
        wait_for "証拠ファイルができています" 60 || fail "$1: no congratulation"
        wait_for_proof || fail "$1: no proof file in the replay's folder: $(find "$scratch")" ;;
    esac
}

speed_for() { [ "$1" = title ] && echo 1 || echo 8; }

# --- The terminal: a signal sent, or the terminal closed under the replay.
for row in "title HUP" "title TERM" "title USR1" "title ALRM" "goal HUP" "goal TERM" "goal closed"; do
    set -- $row
    what="$2 at the $1"
    shell 80 25
    run_q7 --replay "$recording" --speed "$(speed_for "$1")"
    to_moment "$1"
    pid=$(cat "$work/pid")
    if [ "$2" = closed ]; then
        tm kill-server
        for ((i = 0; i < 400; i++)); do
            running "$pid" || break
            sleep 0.05
        done
        running "$pid" && fail "$what: q7 still runs"
    else
        kill -"$2" "$pid"
        expect_ended $((128 + $(kill -l "$2"))) "$what"
    fi
    [ -z "$(left_in_scratch)" ] || fail "$what: left in TMPDIR: $(find "$scratch")"
done

# --- The window, drawn off screen by SDL's driver for it (asked for by name), with the same
# signals, and one sent a moment after the start, while SDL starts.
for row in "start TERM" "title USR1" "title ALRM" "goal HUP" "goal TERM"; do
    set -- $row
    what="the window, $2 at the $1"
    (cd "$work" && SDL_VIDEODRIVER=offscreen exec "$q7" --window --replay "$recording" \
        --speed "$(speed_for "$1")" </dev/null >"$work/window_out" 2>"$work/window_err") &
    window_pid=$!
    case $1 in
    start) sleep 0.02 ;;
    title)
        for ((i = 0; i < 400; i++)); do
            compgen -G "$scratch/q7-replay-*" >/dev/null && break
            sleep 0.05
        done
        sleep 1 ;;
    goal) wait_for_proof || fail "$what: no proof file: $(cat "$work/window_err")" ;;
    esac
    kill -"$2" "$window_pid"
    wait "$window_pid"
    status=$?
    window_pid=
    [ "$status" = $((128 + $(kill -l "$2"))) ] || fail "$what: exit status $status"
    [ -z "$(left_in_scratch)" ] || fail "$what: left in TMPDIR: $(find "$scratch")"
done
echo "PASS"
