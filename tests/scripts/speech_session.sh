#!/usr/bin/env bash
# q7 --speak in tmux against a stand-in voice that speaks in real time, more slowly than the game
# writes, and cuts as the service does: a session with a burst of keys, HELP, a refused ESC, the
# quit question answered no, a retry and the end. Every prompt, echo, refusal and result is said
# in order and whole unless a key cut it, no number of the ball comes after its result, and at
# the end what waited is said and then that the game has ended. The speech's own keys say the
# last again and the state, and reach neither the game nor its recording; the transcript holds
# the session.
source "$(dirname "$0")/terminal_lib.bash" "$@"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit 0
fi
source "$(dirname "$0")/speech_lib.bash"
trap 'stop_standin; [ -n "${KEEP_LOG:-}" ] && cp "$work/ssip.log" "$KEEP_LOG"; cleanup' EXIT

# A message lasts 400 ms and 80 ms a character: the ball's numbers come faster than that.
start_standin 400 --ms-per-char 80
shell 80 25
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/ssip.sock" Enter
run_q7 --speak --transcript "$work/said.txt" --record "$work/game.q7rec"

heard_whole "ゾルヴェイン なんばんに かけますか" 30 || fail "the first prompt was not said whole"
# A burst of keys: each echo is said, in order, none dropped.
press 1 2 BSpace 5
press Enter
heard_whole "いくら かけますか もちきんは 1000えんです" 20 || fail "the stake prompt was not said whole"
press C-r
heard_whole "いくら かけますか もちきんは 1000えんです" 20 2 || fail "Ctrl-R did not say the prompt again"
press C-t
heard_whole "いくら かけますか もちきんは 1000えんです (リターンのみで １００えん ・ ピリオドで もちきん ぜんがく)" 20 ||
    fail "Ctrl-T did not say the state"
press End
heard_whole "パニック" 20 || fail "HELP's page was not said"
press End
heard_whole "オーケー" 20 || fail "the way back from HELP's page was not said"
press Enter
heard_whole "もちきん 1000えん 15に 100えん かけて スタート" 20 || fail "the start line was not said whole"
press Escape
heard_whole "ここで しゅうりょうは できません。やるっきゃない！" 20 || fail "the refusal was not said whole"
press Space
sleep 1
press Space
heard_whole "けっかは *" 60 || fail "the result was not said whole"
press Escape
heard_whole "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" 20 || fail "the quit question was not said"
press Space
press x
heard_whole "なんばんに かけますか" 20 || fail "the retry's prompt was not said"
press Escape
# The player answers at once this time: RETURN cuts the question, and the end is said.
heard_begun "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" 20 2 || fail "the second quit question was not begun"
press Enter
expect_ended 1 "spoken session"
heard_whole "ゲームを しゅうりょうしました" 20 || fail "the end of the game was not said"

said_in_order "ゾルヴェイン なんばんに かけますか" 1 2 5 "いくら かけますか もちきんは 1000えんです" \
    "いくら かけますか もちきんは 1000えんです" "いくら かけますか もちきんは 1000えんです (*" "パニック" \
    "オーケー" 100 "もちきん 1000えん 15に 100えん かけて スタート" "ここで しゅうりょうは できません。やるっきゃない！" \
    "けっかは *" "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" "なんばんに かけますか" \
    "しゅうりょう しても よろしいですか YES＝リターン NO＝スペース ？" "ゲームを しゅうりょうしました"
python3 - "$work/ssip.log" "$work/keys" <<'PY' || fail "the voice's log breaks a rule (above)"
import re, sys
said, begun, ended, cut = [], {}, {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    word, _, rest = line.rstrip("\n").partition(" ")
    if word == "SPEAK":
        said.append([None, rest])
    elif word == "MSG":
        said[-1][0] = int(rest.split()[0])
    elif word in ("BEGIN", "END", "CANCELLED"):
        msg, at = rest.split()
        {"BEGIN": begun, "END": ended, "CANCELLED": cut}[word][int(msg)] = float(at)
keys = [float(l) for l in open(sys.argv[2])]
bad = []
result = next(i for i, (_, t) in enumerate(said) if t.startswith("けっかは"))
start = next(i for i, (_, t) in enumerate(said) if t.endswith("かけて スタート"))
numbers = [i for i in range(start + 1, result) if re.fullmatch(r"\d+", said[i][1])]
if not numbers:
    bad.append("no number of the slowing ball was sent")
for i, (msg, text) in enumerate(said):
    if i in numbers:
        continue
    if msg not in begun:
        # A key may cut a message before the voice has begun it (the burst's echoes, on a busy
        # machine), never anything else.
        if not (msg in cut and any(cut[msg] - 1.0 <= k <= cut[msg] for k in keys)):
            bad.append("never begun: " + text)
    elif msg in cut and not any(begun[msg] - 1.0 <= k <= cut[msg] for k in keys):
        bad.append("cut with no key pressed: " + text)
    elif msg not in cut and msg not in ended:
        bad.append("never ended: " + text)
# Nothing of the ball after its result, up to the next round's prompt.
for msg, text in said[result + 1:]:
    if text == "なんばんに かけますか":
        break
    if re.fullmatch(r"\d+", text):
        bad.append("a number after the result: " + text)
if said[-1][1] != "ゲームを しゅうりょうしました":
    bad.append("the last thing said is not the end: " + said[-1][1])
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
# The transcript: every utterance at its time, the state among them; the recording holds the
# game's keys alone, and plays again to the same utterances.
wait_file "$work/said.txt" 5 || fail "no transcript"
for text in "ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか" "いくら賭けますか 持ち金は 1000円です (リターンのみで" "結果は "; do
    grep -E '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\.[0-9]{3} ' "$work/said.txt" | cut -d' ' -f3- |
        grep -qF -- "$text" || fail "the transcript lacks $text: $(cat "$work/said.txt")"
done
grep -qiE 'key (0x1[0246]|\^)' "$work/game.q7rec" && fail "a speech key reached the recording"
"$build/q7-sim" --speech --script "$work/game.q7rec" | sed -n 's/^[0-9]* say //p' >"$work/replayed"
grep -v '^ゲームを しゅうりょうしました$' "$work/said.txt" | cut -d' ' -f3- | grep -vF -e '(リターンのみで' >"$work/game_said"
diff "$work/replayed" "$work/game_said" >/dev/null || fail "the replay says otherwise: $(diff "$work/replayed" "$work/game_said")"
echo "PASS"
