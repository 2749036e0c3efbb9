#!/usr/bin/env bash
# The first goal in tmux where the proof file cannot be made, for a folder has its name: the congratulation says
# so honestly, the game goes on, nothing is left behind, and it ends with the terminal as
# before.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/faults_lib.bash"

mkdir "$game_folder/8m_clear.txt"
goal_where_it_fails "a folder named 8m_clear.txt"
[ -d "$game_folder/8m_clear.txt" ] || fail "the folder under the proof's name is gone"
[ "$(ls -A "$game_folder")" = 8m_clear.txt ] || fail "left behind: $(ls -A "$game_folder")"
[ -z "$(ls -A "$game_folder/8m_clear.txt")" ] || fail "something was written into the folder"
echo "PASS"
