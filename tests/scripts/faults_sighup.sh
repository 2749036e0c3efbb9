#!/usr/bin/env bash
# SIGHUP at random moments of a game in tmux (the title and its tunes, a prompt, a refusal's
# tune, the running ball, the slowing ball): every time q7 ends with status 129, the terminal
# as before (stty, cursor visible, normal screen) and nothing left in the game's folder.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/faults_lib.bash"

game_shell
for at in title prompt refusal running slowing; do
    end_at "$at" HUP 129
done
report_injected
echo PASS
