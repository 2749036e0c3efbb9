#!/usr/bin/env bash
# Hostile devices against a party game (tests/party/party_hostile.py): hostile frames close only
# their own connections, foreign pages and names and devices beyond the bounds are refused, wrong
# room codes lock their address out; the game plays on and quits as always. The page's server
# serves no path of its own choosing.
source "$(dirname "$0")/party_lib.bash" "$@"

host_party a b
party_py party_hostile.py "$socket" "$port" "$code" || fail "the hostile devices"
# Still playing: a bet prompt, then the quit.
wait_for "なん番に賭けますか" 20 || fail "the game did not play on"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
tm send-keys -t t Enter
expect_ended 1 "the party game"
echo "PASS"
