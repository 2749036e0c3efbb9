#!/usr/bin/env bash
# q7 --speak in tmux against a stand-in speech service: a round's utterances reach it in
# order, in Japanese; with no service there, the game plays silently and says so once.
source "$(dirname "$0")/terminal_lib.bash" "$@"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit 0
fi
source "$(dirname "$0")/speech_lib.bash"
trap 'stop_standin; cleanup' EXIT

start_standin 20
shell 80 25
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/ssip.sock" Enter
run_q7 --speak
said "ゾルヴェイン なんばんに かけますか" 30 || fail "the first prompt was not said"
grep -qx "SET SELF LANGUAGE ja" "$work/ssip.log" || fail "the language was not set to Japanese"
bet_and_spin 1
wait_for "終了＝エスケープ" 30 || fail "no retry prompt"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
said "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" 10 || fail "the quit question was not said"
tm send-keys -t t Enter
expect_ended 1 "spoken round"
said_in_order "ゾルヴェイン なんばんに かけますか" "5" "いくら かけますか もちきんは 1000えんです" "100" \
    "もちきん 1000えん 5に 100えん かけて スタート" "けっかは *" "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？"
# The slowing ball's numbers stand between the start and the result, and the retry prompt's
# reading ends the result, as the engine reads it (full-width katakana).
python3 - "$work/ssip.log" <<'PY' || fail "no numbers of the slowing ball, or no retry reading"
import re, sys
said = [l[6:].rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.startswith("SPEAK ")]
start = next(i for i, s in enumerate(said) if s.endswith("かけて スタート"))
result = next(i for i, s in enumerate(said) if s.startswith("けっかは"))
numbers = said[start + 1:result]
assert numbers and all(re.fullmatch(r"\d{1,2}", n) for n in numbers), numbers
assert said[result].endswith("サイチョーセン=リターン"), said[result]
PY
stop_standin

# No service at that address: one line, then the game as always.
shell 80 25
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/nobody.sock" Enter
run_q7 --speak
wait_for "賭けますか" 30 || fail "the game did not come up without a speech service"
# The hidden cursor stands on the prompt awaiting the key, not on the ring drawn last.
sleep 0.5
[ "$(tm display -p -t t '#{cursor_y}')" = 23 ] ||
    fail "the cursor is on row $(($(tm display -p -t t '#{cursor_y}') + 1)), not the prompt's 24"
[ "$(tm display -p -t t '#{cursor_x}')" -gt 20 ] || fail "the cursor is not after the prompt"
quit_saying_once "q7: no speech service" "silent game"

# A service that takes the connection and never answers: the game starts after a moment,
# plays, ends at once, and says so once at its end.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(4)
held = []
end = time.monotonic() + 120
s.settimeout(1.0)
while time.monotonic() < end:
    try:
        held.append(s.accept()[0])
    except socket.timeout:
        pass
' "$work/mute.sock" &
mute_pid=$!
trap 'kill $mute_pid 2>/dev/null; stop_standin; cleanup' EXIT
for _ in $(seq 100); do
    [ -S "$work/mute.sock" ] && break
    sleep 0.05
done
shell 80 25
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/mute.sock" Enter
run_q7 --speak
wait_for "賭けますか" 30 || fail "the game did not come up with a mute speech service"
quit_saying_once "q7: no speech service (it never answered)" "game beside a mute service"

echo "PASS"
