#!/usr/bin/env python3
"""How late q7 --speak's voice says what matters: from the game writing a prompt or a result to
the speech service beginning to say it.

    python3 bench/speech_lag.py [BUILD_DIR] [ROUNDS] [MS_PER_CHAR] [MS_PER_MESSAGE]

Plays ROUNDS (5) one-player rounds of q7 --speak --transcript in a tmux of its own, as a player
who plays by ear does: each prompt heard to its end, then a burst of digits for the bet (1, 2,
BS, 5) and RETURN, RETURN for the stake, the ball started and stopped after a second, the
result heard and RETURN for the next round, and ESC and RETURN at the end. The speech service is the tests' stand-in (tests/scripts/
ssip_standin.py) speaking in real time at espeak-ng's Japanese pace (153 ms a character and
50 ms a message by default, as espeak-ng -v ja measures on the game's kana readings) and
cutting by priority as speech-dispatcher does.

The game's moment of each utterance is its line in the transcript; the service's is the BEGIN
of the same message in the stand-in's log (both on the wall clock). Messages are never
dropped and keep their order, so the k-th prompt or result of the one is the k-th of the
other. Prints the lag's median, 95th percentile and largest over the prompts and results, and
how many of them were never begun (dropped), cut with no key pressed, or cut by a key.
Not a test: it takes a minute or two and measures a machine that may be busy.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ms_per_char = sys.argv[3] if len(sys.argv) > 3 else "153"
ms_per_message = sys.argv[4] if len(sys.argv) > 4 else "50"
q7 = os.path.abspath(os.path.join(build, "q7"))
standin = os.path.join(here, "..", "tests", "scripts", "ssip_standin.py")
for tool in ("tmux",):
    if not shutil.which(tool):
        sys.exit("needs " + tool)

work = tempfile.mkdtemp(prefix="q7-speech-lag-")
sock, log, transcript = (os.path.join(work, n) for n in ("ssip.sock", "ssip.log", "said.txt"))
keys_log = []
server = "q7-speech-lag-%d" % os.getpid()


def tm(*args):
    return subprocess.run(["tmux", "-L", server] + list(args), capture_output=True, text=True)


def pane():
    return tm("capture-pane", "-p", "-t", "t").stdout


def wait_for(text, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text in pane():
            return True
        time.sleep(0.05)
    raise SystemExit("the game did not show %s; the pane:\n%s" % (text, pane()))


def wait_quiet(seconds=60):
    """Until the voice has said all it was sent and nothing new has come for 0.3 s."""
    end = time.monotonic() + seconds
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        try:
            text = open(log, encoding="utf-8").read()
        except FileNotFoundError:
            text = ""
        begun = text.count("\nBEGIN ")
        done = text.count("\nEND ") + text.count("\nCANCELLED ")
        sent = text.count("\nMSG ")
        state = (sent, begun, done)
        if state != last:
            last, since = state, time.monotonic()
        elif sent == begun == done and time.monotonic() - since > 0.3:
            return
        time.sleep(0.05)
    raise SystemExit("the voice never fell quiet")


def press(*keys):
    keys_log.append(time.time())
    tm("send-keys", "-t", "t", *keys)


voice = subprocess.Popen(["python3", standin, sock, log, ms_per_message, "--ms-per-char", ms_per_char])
try:
    for _ in range(100):
        if os.path.exists(sock):
            break
        time.sleep(0.05)
    tm("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
       "env SPEECHD_ADDRESS=unix_socket:%s %s --speak --transcript %s; sleep 600" % (sock, q7, transcript))
    for r in range(rounds):
        wait_for("なん番に賭けますか")
        wait_quiet()
        press("1", "2", "BSpace", "5")
        time.sleep(0.3)
        press("Enter")
        wait_for("いくら賭けますか")
        wait_quiet()
        press("Enter")
        wait_for("スペースキーで")
        wait_quiet()
        press("Space")
        time.sleep(1.0)
        press("Space")
        wait_for("終了＝エスケープ")
        wait_quiet()
        if r + 1 < rounds:
            press("Enter")
    press("Escape")
    wait_for("終了してもよろしいですか")
    wait_quiet()
    press("Enter")
    for _ in range(200):
        if os.path.exists(transcript):
            break
        time.sleep(0.05)
    time.sleep(8)  # what waited is said, then the end
finally:
    tm("kill-server")
    voice.terminate()

digits = re.compile(r"\d+")
wrote = []
for line in open(transcript, encoding="utf-8"):
    day, clock, text = line.rstrip("\n").split(" ", 2)
    if digits.fullmatch(text) or text == "ゲームを しゅうりょうしました":
        continue
    t = time.mktime(time.strptime(day + " " + clock.split(".")[0], "%Y-%m-%d %H:%M:%S"))
    wrote.append((t + int(clock.split(".")[1]) / 1000.0, text))
said, begun, cut, ended = [], {}, {}, {}
for line in open(log, encoding="utf-8"):
    word, _, rest = line.rstrip("\n").partition(" ")
    if word == "SPEAK":
        said.append([None, rest])
    elif word == "MSG":
        said[-1][0] = int(rest.split()[0])
    elif word in ("BEGIN", "END", "CANCELLED"):
        msg, at = rest.split()
        {"BEGIN": begun, "END": ended, "CANCELLED": cut}[word][int(msg)] = float(at)
messages = [(m, t) for m, t in said if not digits.fullmatch(t) and t != "ゲームを しゅうりょうしました"]
if len(messages) != len(wrote):
    print("the game wrote %d prompts and results, the service was sent %d" % (len(wrote), len(messages)))
lags, dropped, cut_alone, cut_by_key = [], 0, 0, 0
for (t_wrote, shown), (msg, text) in zip(wrote, messages):
    if msg not in begun:
        dropped += 1
        continue
    lags.append(begun[msg] - t_wrote)
    if msg in cut:
        if any(begun[msg] - 1.0 <= k <= cut[msg] for k in keys_log):
            cut_by_key += 1
        else:
            cut_alone += 1
lags.sort()
p95 = lags[min(len(lags) - 1, int(round(0.95 * (len(lags) - 1))))]
print("voice: %s ms a character, %s ms a message; %d rounds" % (ms_per_char, ms_per_message, rounds))
print("prompts and results: %d; lag from written to begun: p50 %.2f s, p95 %.2f s, largest %.2f s"
      % (len(lags), statistics.median(lags), p95, lags[-1]))
print("dropped %d, cut with no key %d, cut by a key %d" % (dropped, cut_alone, cut_by_key))
shutil.rmtree(work, ignore_errors=True)
