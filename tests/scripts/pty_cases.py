# Runs q7 on a pseudo-terminal of its own, with no terminal emulator in between, for the cases
# a terminal emulator cannot stage: floods faster than any typing, a reader that stops reading,
# no controlling terminal, locales of other codesets, settings that cannot be set.
#
#   python3 pty_cases.py BUILD_DIR CASE
#
# Prints PASS, or FAIL: and why, with exit status 1.
import errno
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

build = os.path.abspath(sys.argv[1])
q7 = os.path.join(build, "q7")


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


class Game:
    """q7 on a pty: `out` is everything it wrote, read as it comes unless told to stop."""

    def __init__(self, args=(), env=None, controlling=True, cwd=None, columns=80, rows=25):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.before = termios.tcgetattr(slave)
        self.out = b""
        environment = dict(os.environ)
        environment.pop("TMUX", None)
        environment.setdefault("TERM", "xterm-256color")
        environment.update(env or {})

        def become_session_leader():
            # A session of its own; with `controlling`, this pty is its controlling terminal
            # and q7 the job in its foreground, as a shell would start it.
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [q7, *args], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=environment,
            start_new_session=True, preexec_fn=become_session_leader, cwd=cwd)
        self.slave = slave

    def read(self, seconds):
        """Reads what comes for this long."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    self.out += os.read(self.master, 65536)
                except OSError:
                    return

    def wait_for(self, text, seconds=20):
        """Reads until `text` (bytes) has come after what was read before; False at the limit."""
        start = len(self.out)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.out[max(0, start - len(text)):]:
                return True
            self.read(0.05)
            if self.process.poll() is not None:
                self.read(0.2)
                return text in self.out[max(0, start - len(text)):]
        return False

    def wait_screen(self, text, seconds=20, encoding="utf-8"):
        """Reads until the screen shows `text` (a str) somewhere; False at the limit."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if any(text in line for line in screen_of(self.out, encoding)):
                return True
            if self.process.poll() is not None:
                self.read(0.2)
                return any(text in line for line in screen_of(self.out, encoding))
            self.read(0.1)
        return False

    def type(self, data):
        os.write(self.master, data)

    def status(self, seconds=10):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def settings_as_before(self):
        return termios.tcgetattr(self.slave) == self.before

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


def screen_of(out, encoding="utf-8", columns=80, rows=25):
    """The text the bytes leave on an 80x25 screen: cursor positioning and text only, which is
    all the game's frames use; other sequences are skipped."""
    text = out.decode(encoding, "replace")
    cells = [[" "] * columns for _ in range(rows)]
    row = column = 0
    at = 0
    while at < len(text):
        ch = text[at]
        if ch == "\x1b":
            end = at + 1
            if end < len(text) and text[end] == "[":
                end += 1
                while end < len(text) and not ("@" <= text[end] <= "~"):
                    end += 1
                body, final = text[at + 2:end], text[end] if end < len(text) else ""
                if final == "H":
                    parts = (body.split(";") + ["", ""])[:2]
                    row = min(rows, max(1, int(parts[0] or 1))) - 1
                    column = min(columns, max(1, int(parts[1] or 1))) - 1
                elif final == "J" and body == "2":
                    cells = [[" "] * columns for _ in range(rows)]
            at = end + 1
            continue
        at += 1
        if ch in "\r\n" or ord(ch) < 0x20:
            continue
        wide = unicodedata.east_asian_width(ch) in "WFA"
        if column < columns:
            cells[row][column] = ch
            if wide and column + 1 < columns:
                cells[row][column + 1] = ""
        column += 2 if wide else 1
    return ["".join(line) for line in cells]


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


NUMBER_PROMPT = "なん番に賭けますか"
START_PROMPT = "スタート"


def flood():
    """Megabytes of keys at the number prompt, faster than the game takes them: the memory
    stays bounded, and once the flood stops the game takes typed keys again in seconds."""
    game = Game(env={"SDL_AUDIODRIVER": "dummy"})
    try:
        if not game.wait_screen(NUMBER_PROMPT, 30):
            fail("no number prompt")
        game.read(0.5)
        quiet = peak_kib(game.process.pid)
        chunk = b"x\0" * 32768
        sent = 0
        fcntl.fcntl(game.master, fcntl.F_SETFL, fcntl.fcntl(game.master, fcntl.F_GETFL) | os.O_NONBLOCK)
        end = time.monotonic() + 8
        while time.monotonic() < end and sent < 64 * 1024 * 1024:
            try:
                sent += os.write(game.master, chunk)
            except BlockingIOError:
                pass
            game.read(0.001)
        fcntl.fcntl(game.master, fcntl.F_SETFL, fcntl.fcntl(game.master, fcntl.F_GETFL) & ~os.O_NONBLOCK)
        peak = peak_kib(game.process.pid)
        if sent < 1024 * 1024:
            fail(f"the flood did not get through: {sent} bytes")
        if peak - quiet > 16 * 1024:
            fail(f"{sent} bytes of keys took {peak - quiet} KiB more memory")
        # What was held is refused key by key, 16 keys at most; then typing works again.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            game.type(b"5\r\r")
            if game.wait_screen(START_PROMPT, 3):
                break
        else:
            fail("typed keys are not taken 30 s after the flood")
        print(f"flood of {sent} bytes: {peak - quiet} KiB more at the peak")
    finally:
        game.end()


CASES = {"flood": flood}

if __name__ == "__main__":
    if not os.access(q7, os.X_OK):
        print(f"SKIP: {q7} is not built")
        sys.exit(0)
    CASES[sys.argv[2]]()
    print("PASS")
