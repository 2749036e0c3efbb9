#!/usr/bin/env bash
# q7 --speak in tmux against a service that answers half a reply and breaks off, as soon as it
# is asked and in the middle of a round: its client library gives up on it by ending its
# process, which is the speech process and not the game: the game plays on, gives the terminal
# back and says so once, and the library's own error never reaches the screen.
source "$(dirname "$0")/terminal_lib.bash" "$@"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit 0
fi
source "$(dirname "$0")/speech_lib.bash"
trap 'stop_standin; cleanup' EXIT

for at in --break-at-command=1 --break-at-speak=2; do
    start_standin 20 "$at"
    shell 80 25
    tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/ssip.sock" Enter
    run_q7 --speak
    wait_for "賭けますか" 30 || fail "$at: the game did not come up"
    tm send-keys -t t 5 Enter
    wait_for "いくら賭けますか" 5 || fail "$at: no stake prompt"
    for _ in $(seq 100); do
        grep -q "BROKE OFF" "$work/ssip.log" && break
        sleep 0.05
    done
    grep -q "BROKE OFF" "$work/ssip.log" || fail "$at: the service never broke off"
    # Debian 12's client library ends its process on a half reply (the speech process is gone:
    # "it broke off"); Debian 13's returns an error instead ("stopped answering"). Either way
    # the game plays on and says so once.
    quit_saying_once "q7: no speech service (" "$at"
    grep -q "Fatal error" "$work/all" && fail "$at: the library's own error reached the terminal"
    stop_standin
done
echo "PASS"
