#!/usr/bin/env bash
# The first goal in tmux where the proof file cannot be made, for the game's folder is not writable: the congratulation says
# so honestly, the game goes on, nothing is left behind, and it ends with the terminal as
# before.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/faults_lib.bash"

# Root writes anywhere: then the game runs as nobody, in a folder nobody cannot write.
chmod 0555 "$game_folder"
chmod 0755 "$work"
runner=""
[ "$(id -u)" = 0 ] && runner="setpriv --reuid=nobody --regid=nogroup --clear-groups"
goal_where_it_fails "a folder without write permission" $runner
chmod 0755 "$game_folder"
folder_untouched "the folder without write permission"
echo "PASS"
