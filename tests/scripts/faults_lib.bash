# Helpers for the fault runs of q7 in tmux, sourced by tests/scripts/faults_*.sh after
# terminal_lib.bash: the game started in a folder of its own, brought to a moment of a game
# (the title and its tunes, a prompt, a refusal's tune, the running ball, the slowing ball),
# and the folder looked into afterwards.
#
# The moments are drawn at random; Q7_FAULTS_SEED=N repeats a run.

# The game runs from a folder of its own: its path must not depend on where we stand.
q7=$(cd "$build" && pwd)/q7

seed=${Q7_FAULTS_SEED:-$((RANDOM * 32768 + RANDOM))}
RANDOM=$seed
echo "fault moments from seed $seed (Q7_FAULTS_SEED=$seed repeats them)"
game_folder=$work/game
mkdir -p "$game_folder"

# A fresh 80x25 shell whose current folder is the game's own.
game_shell() {
    shell 80 25
    tm send-keys -t t "cd '$game_folder'" Enter
}

# A random pause of FROM..TO milliseconds.
pause_between() {
    local ms=$(($1 + RANDOM % ($2 - $1 + 1)))
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
}

# The number prompt of the first round, after the title.
to_prompt() {
    wait_for "なん番に賭けますか" 30 || fail "$1: no number prompt"
}

# moment NAME: brings a started game to that moment.
moment() {
    case $1 in
    title) # the title animation, its ticks and the jingle
        wait_for "●" 10 || fail "title: the title does not run"
        pause_between 0 3500 ;;
    prompt)
        to_prompt prompt
        pause_between 0 300 ;;
    refusal) # the error tune after a refused key
        to_prompt refusal
        tm send-keys -t t x
        pause_between 0 400 ;;
    running) # the ball running free
        to_prompt running
        tm send-keys -t t 5 Enter Enter
        wait_for "スタート" 10 || fail "running: no start prompt"
        tm send-keys -t t Space
        pause_between 100 1500 ;;
    slowing) # the ball braking and slowing, or the stop tone and the result
        to_prompt slowing
        tm send-keys -t t 5 Enter Enter
        wait_for "スタート" 10 || fail "slowing: no start prompt"
        tm send-keys -t t Space
        pause_between 100 600
        tm send-keys -t t Space
        pause_between 0 5000 ;;
    *) fail "no moment $1" ;;
    esac
}

# Nothing but what was there: no proof file, no temporary file, in the game's folder.
folder_untouched() {
    local left
    left=$(ls -A "$game_folder")
    [ -z "$left" ] || fail "$1: left behind in the game's folder: $left"
}

# end_at MOMENT SIGNAL STATUS: starts q7, brings it to MOMENT, ends it with SIGNAL (C-c, C-\:
# the key, else kill), and checks that it ended with STATUS and gave the terminal back.
declare -A injected
end_at() {
    local at=$1 sig=$2 want=$3
    run_q7
    moment "$at"
    if [[ $sig = C-* ]]; then
        tm send-keys -t t "$sig"
    else
        kill -"$sig" "$(cat "$work/pid")" 2>/dev/null || fail "$sig at $at: q7 had already ended"
    fi
    expect_ended "$want" "$sig at $at"
    folder_untouched "$sig at $at"
    injected[$sig]=$((${injected[$sig]:-0} + 1))
}

report_injected() {
    local s line=""
    for s in "${!injected[@]}"; do line+=" $s x${injected[$s]}"; done
    echo "faults injected:$line"
}

# The bet that wins this spin, when the keys are typed now: with everything typed at once the
# ball starts 0.4 s later and brakes on its first cell, so the result follows from the slowing
# step alone, which the clock's second at the start draws. Waits for a moment early in a
# second, so that the start falls in the same one; never the black hole.
winning_bet() {
    python3 - <<'PY'
import time
def step(seed):
    state = ((seed & 0xFFFF) * 22695477 + 1) & 0xFFFFFFFF
    return ((state >> 16) & 0x7FFF) * 37 // 32768 + 20
while True:
    now = time.time()
    if 0.10 <= now % 1 <= 0.30:
        s = step(int(now))
        result = (7 + -(-574 // s)) % 37
        if result:
            print(result)
            break
    time.sleep(0.01)
PY
}

# Four all-in exact hits from the number prompt of a one-player game: 10,000,000 yen, the
# first goal. Leaves the game at the fourth spin: the caller waits for the congratulation.
win_first_goal() {
    local hit bet
    command -v python3 >/dev/null || fail "python3 is needed to time the spins"
    for hit in 1 2 3 4; do
        to_prompt "hit $hit"
        bet=$(winning_bet)
        tm send-keys -t t "$bet" Enter . Space Space
        # (The fourth result gives way to the celebration at once.)
        [ "$hit" = 4 ] && break
        wait_for "１０倍になりました" 30 || fail "hit $hit: the ball missed $bet"
        wait_for "再挑戦" 20 || fail "hit $hit: no retry prompt"
        tm send-keys -t t Enter
        wait_gone "１０倍になりました" 10 || fail "hit $hit: no next round"
    done
}

# goal_where_it_fails WHAT RUNNER...: one game from its start to the first goal and the quit.
goal_where_it_fails() {
    local what=$1
    shift
    game_shell
    rm -f "$work/pid" "$work/rc" "$work/before" "$work/after"
    tm send-keys -t t "(stty -a >$work/before; sh -c 'echo \$\$ >$work/pid; exec $* $q7'; echo \$? >$work/rc; stty -a >$work/after)" Enter
    wait_file "$work/pid" 10 || fail "$what: q7 did not start"
    win_first_goal
    wait_for "達成できました" 40 || fail "$what: the fourth spin missed, or no congratulation"
    grep -qF "証拠ファイルの作成に失敗" "$work/screen" || fail "$what: no honest congratulation"
    grep -qF "証拠ファイルができています" "$work/screen" && fail "$what: claims a file"
    wait_for "再挑戦" 20 || fail "$what: the game does not go on"
    tm send-keys -t t Escape
    wait_for "終了してもよろしいですか" 10 || fail "$what: no quit question"
    tm send-keys -t t Enter
    expect_ended 1 "$what"
}
