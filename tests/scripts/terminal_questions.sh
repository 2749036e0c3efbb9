#!/usr/bin/env bash
# The questions q7 asks a terminal at start-up, played against a terminal of our own on a pty:
# frames are wrapped in synchronized output only after the terminal said it knows the mode,
# and the modes the game changes are given back at the end as the terminal said it had them,
# the defaults where it did not say. Terminals known to answer none of the questions are not
# asked them. Whatever is opened is closed, and nothing is closed that was not opened:
# synchronized output, the keypad's application mode, the line-drawing set.
set -u
build=${1:?usage: $0 BUILD_DIR}
q7=$build/q7
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }
[ -x "$q7" ] || { echo "SKIP: $q7 is not built"; exit 0; }

python3 - "$q7" <<'EOF'
import fcntl, os, pty, re, select, struct, sys, termios, time

q7 = sys.argv[1]
CPR = b"\x1b[6n"
SYNC_ON, SYNC_OFF = b"\x1b[?2026h", b"\x1b[?2026l"


def play(answers, late=None, term="xterm-256color", column=2):
    """Runs `q7 ?` on a pty 80x25 with TERM=`term`; answers each DECRQM question as `answers`
    says (a state per mode; a mode left out is not answered) and the width question with
    `column`. `late`: a (mode, state, seconds) answered that long after the width answer.
    Returns the output."""
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY")}
        env["TERM"] = term
        os.execve(q7, [q7, "?"], env)
    out = b""
    scanned = 0
    late_at = None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        # Answer the questions in the order they came, as a terminal does.
        while True:
            at = out.find(b"\x1b[", scanned)
            if at < 0:
                break
            if out.startswith(CPR, at):
                os.write(fd, b"\x1b[1;%dR" % column)
                if late:
                    late_at = time.monotonic() + late[2]
                scanned = at + len(CPR)
                continue
            end = out.find(b"$p", at)
            if out.startswith(b"\x1b[?", at) and end > 0 and out[at + 3:end].isdigit():
                mode = int(out[at + 3:end])
                if mode in answers:
                    os.write(fd, b"\x1b[?%d;%d$y" % (mode, answers[mode]))
                scanned = end + 2
                continue
            if len(out) - at < 12 and not ready:
                break  # perhaps a question cut in two: look again when more came
            scanned = at + 2
        if late_at and time.monotonic() >= late_at:
            os.write(fd, b"\x1b[?%d;%d$y" % late[:2])
            late_at = None
    os.waitpid(pid, 0)
    os.close(fd)
    return out


failures = []


def expect(what, fine, out):
    if not fine:
        failures.append(what)
        print("FAIL:", what)
        print("    ", repr(out[:300]), "...", repr(out[-300:]))


def paired(out, opening, closing):
    """Each `closing` after an `opening` not closed yet, and every one closed at the end."""
    depth = 0
    at = 0
    while True:
        o, c = out.find(opening, at), out.find(closing, at)
        if o < 0 and c < 0:
            return depth == 0
        if o >= 0 and (c < 0 or o < c):
            depth, at = depth + 1, o + len(opening)
        else:
            if depth == 0:
                return False
            depth, at = depth - 1, c + len(closing)


# xterm's entry in the terminfo database: the keypad's application mode on and off.
SMKX, RMKX = b"\x1b[?1h\x1b=", b"\x1b[?1l\x1b>"
# The game's screen erased and the cursor on the bottom row, for a terminal with no alternate
# screen, before the screen is left.
ERASED = b"\x1b[2J\x1b[999;1H"


def frames_wrapped(out):
    """Every synchronized frame is closed before the next begins, and one at least was sent."""
    ons = out.count(SYNC_ON)
    if ons == 0:
        return False
    at = 0
    for _ in range(ons):
        start = out.find(SYNC_ON, at)
        close = out.find(SYNC_OFF, start)
        following = out.find(SYNC_ON, start + 1)
        if close < 0 or (0 <= following < close):
            return False
        at = start + 1
    return True


# The terminal knows synchronized output, and had autowrap off and pastes bracketed.
out = play({7: 2, 25: 1, 2004: 1, 1049: 2, 2026: 2})
expect("knows 2026: frames are synchronized", frames_wrapped(out), out)
expect("knows 2026: the modes given back as found",
       b"\x1b[0m\x1b[?7l\x1b[?25h\x1b[?2004h" + RMKX + ERASED + b"\x1b[?1049l" in out, out)
expect("knows 2026: no frame closed that was not opened",
       paired(out, SYNC_ON, SYNC_OFF), out)
expect("the keypad in application mode from the start to the end",
       out.count(SMKX) == 1 and paired(out, SMKX, RMKX), out)

# Terminals that answer no question about modes are asked none (st logs each as an error,
# the Linux console shows them); their frames are not synchronized.
for term in ("st-256color", "st", "linux"):
    out = play({2026: 2}, term=term)
    expect(f"TERM={term}: no questions about modes", b"$p" not in out, out)
    expect(f"TERM={term}: no synchronized output", b"2026" not in out, out)
    # (st's entry, where the database has it, puts its keypad back too)
    expect(f"TERM={term}: the defaults at the end",
           re.search(rb"\x1b\[0m\x1b\[\?7h\x1b\[\?25h\x1b\[\?2004l(\x1b\[\?1l\x1b>)?\x1b\[2J\x1b\[999;1H\x1b\[\?1049l",
                     out), out)

# It does not know it (st, alacritty 0.11): never a frame in it, not even to leave it.
for answer in (0, 4):
    out = play({7: 1, 25: 2, 2026: answer})
    asked = out.replace(b"\x1b[?2026$p", b"")
    expect(f"answers {answer} for 2026: no synchronized output", b"2026" not in asked, out)
    expect(f"answers {answer}: the cursor left hidden as found, the rest as by default",
           b"\x1b[0m\x1b[?7h\x1b[?25l\x1b[?2004l" + RMKX + ERASED + b"\x1b[?1049l" in out, out)

# It answers no DECRQM at all: no synchronized output, the defaults at the end.
out = play({})
expect("no answers: no synchronized output",
       b"2026" not in out.replace(b"\x1b[?2026$p", b""), out)
expect("no answers: the defaults",
       b"\x1b[0m\x1b[?7h\x1b[?25h\x1b[?2004l" + RMKX + ERASED + b"\x1b[?1049l" in out, out)

# Found on the alternate screen: it stays there.
out = play({1049: 1})
expect("found on the alternate screen: not left", b"\x1b[?1049l" not in out, out)
expect("found on the alternate screen: the game's screen erased for the shell",
       RMKX + ERASED in out, out)

# The answer comes late, after the game has started drawing: frames from then on are
# synchronized, none before.
out = play({}, late=(2026, 2, 0.5))
first = out.find(SYNC_ON)
expect("a late answer: synchronized from then on", first > 0 and frames_wrapped(out[first:]), out)
expect("a late answer: frames before it are not", out.find(b"\x1b[2J") < first, out)

sys.exit(1 if failures else 0)
EOF
status=$?
[ $status = 0 ] && echo "PASS"
exit $status
