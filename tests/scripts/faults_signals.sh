#!/usr/bin/env bash
# Every signal whose default ends a program, sent at moments of a game in tmux (the title and
# its tunes, a prompt, a refusal's tune, the running ball, the slowing ball): every time q7
# ends with status 128 + the signal's number, the terminal as before (stty, cursor visible,
# normal screen) and nothing left in the game's folder. Ctrl-C, Ctrl-\, SIGINT, SIGTERM,
# SIGHUP and SIGQUIT at every moment; each other signal at a moment drawn at random. And a
# proof file past the size limit (SIGXFSZ from the write): the honest congratulation, no file.
#
# The rows run on four tmux servers at once; Q7_FAULTS_SEED=N repeats the moments.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/faults_lib.bash"

moments=(title prompt refusal running slowing)
rows=()
for sig in INT C-c TERM HUP QUIT 'C-\'; do
    for at in "${moments[@]}"; do rows+=("$at $sig"); done
done
for sig in ALRM USR1 USR2 XCPU XFSZ VTALRM PROF IO PWR STKFLT SYS TRAP PIPE RTMIN RTMIN+5 RTMAX; do
    rows+=("${moments[RANDOM % ${#moments[@]}]} $sig")
done

# The status a shell sees for a signal (or the key that sends it).
status_of() {
    case $1 in
    C-c) echo $((128 + $(kill -l INT))) ;;
    'C-\') echo $((128 + $(kill -l QUIT))) ;;
    *) echo $((128 + $(kill -l "$1"))) ;;
    esac
}

workers=4
all_work=$work
# worker N: every fourth row from row N, on a tmux server and in folders of its own.
worker() {
    work=$all_work/w$1
    game_folder=$work/game
    servers=$(($1 * 1000))
    mkdir -p "$game_folder"
    trap 'tm kill-server >/dev/null 2>&1' EXIT
    game_shell
    local i
    for ((i = $1; i < ${#rows[@]}; i += workers)); do
        set -- ${rows[i]}
        end_at "$1" "$2" "$(status_of "$2")"
    done
    report_injected
}

# The proof file's write past `ulimit -f`: the game is told the write failed and says so.
size_limit() {
    work=$all_work/xfsz
    game_folder=$work/game
    servers=$((workers * 1000))
    mkdir -p "$game_folder"
    trap 'tm kill-server >/dev/null 2>&1' EXIT
    goal_where_it_fails "a proof file past the size limit" prlimit --fsize=16
    folder_untouched "a proof file past the size limit"
    echo "size limit: honest, nothing left behind"
}

pids=()
for ((w = 0; w < workers; w++)); do
    worker "$w" >"$all_work/log$w" 2>&1 &
    pids+=($!)
done
if command -v prlimit >/dev/null; then
    size_limit >"$all_work/logx" 2>&1 &
    pids+=($!)
else
    echo "(prlimit is missing: the size limit is not tried)"
fi
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
cat "$all_work"/log*
[ "$failed" = 0 ] || { echo "FAIL: see above"; exit 1; }
echo "PASS: ${#rows[@]} signals at moments"
