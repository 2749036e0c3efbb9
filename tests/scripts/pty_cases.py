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

    def errors(self):
        """What q7 wrote to its standard error, once it has ended."""
        if self.process.poll() is None:
            return ""
        return self.process.stderr.read().decode("utf-8", "replace")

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


LEAVE = b"\x1b[?1049l"
ENTER = b"\x1b[?1049h"


def raw(settings):
    return not settings[3] & (termios.ICANON | termios.ECHO)


def stalled():
    """A terminal that stops reading (a stalled connection): q7 blocks writing its frames, and
    SIGTERM still ends it at once; once the terminal reads again, it finds its settings as they
    were and the normal screen asked back."""
    game = Game(env={"SDL_AUDIODRIVER": "dummy"})
    try:
        if not game.wait_screen("ＲＯＵＬＥＴＴＥ", 20):
            fail("the title does not run")
        # Redraws asked for and never read, until q7 is stuck in a write.
        stuck = False
        end = time.monotonic() + 20
        while time.monotonic() < end and not stuck:
            try:
                game.type(b"\x0c")
            except OSError:
                pass
            time.sleep(0.02)
            try:
                with open(f"/proc/{game.process.pid}/syscall") as f:
                    stuck = f.read().split()[0] == "1"  # write(2)
            except (OSError, IndexError):
                stuck = time.monotonic() > end - 15
        if not stuck:
            fail("q7 never filled the terminal's buffer")
        time.sleep(0.3)
        sent = time.monotonic()
        game.process.send_signal(signal.SIGTERM)
        status = game.status(10)
        took = time.monotonic() - sent
        if status is None:
            fail("q7 still runs 10 s after SIGTERM, stuck on a terminal that does not read")
        if status != 143:
            fail(f"status {status} after SIGTERM, want 143")
        if not game.settings_as_before():
            fail("the terminal's settings were not put back")
        game.read(1)
        if LEAVE not in game.out[-200:]:
            fail("the normal screen was not asked back: " + repr(game.out[-200:]))
        print(f"ended {took:.2f} s after SIGTERM")
    finally:
        game.end()


def non_blocking():
    """A terminal left in non-blocking mode by another program on it, that stops reading for a
    moment: every frame q7 draws meanwhile waits for the terminal and arrives whole, so a key
    echoed during the stall is on the screen once the terminal reads again."""
    game = Game(env={"SDL_AUDIODRIVER": "dummy"})
    try:
        flags = fcntl.fcntl(game.slave, fcntl.F_GETFL)
        fcntl.fcntl(game.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        if not game.wait_screen(NUMBER_PROMPT, 30):
            fail("no number prompt")
        game.read(0.3)
        # Whole redraws asked for and not read, until the terminal's buffer is full; then a key.
        for _ in range(60):
            game.type(b"\x0c")
            time.sleep(0.01)
        game.type(b"5")
        time.sleep(0.5)
        game.read(3)
        if game.process.poll() is not None:
            fail(f"q7 ended with status {game.process.poll()}: {game.errors()!r}")
        prompt = [line for line in screen_of(game.out) if NUMBER_PROMPT in line]
        if not prompt or not prompt[-1].rstrip().endswith(" 5"):
            fail("the key typed while the terminal did not read is not on the screen: "
                 + repr(prompt))
    finally:
        game.end()


def start_ended():
    """A start-up that waits on something outside (a terminfo entry that is a FIFO, which no
    one writes; an X display that takes the connection and never answers): SIGTERM, SIGINT and
    SIGHUP each end it at once, and it leaves nothing behind, neither the recording it was to
    make nor the replay's folder, nor a terminal changed."""
    import socket
    folder = tempfile.mkdtemp()
    # A display on 127.0.0.1 that takes connections and says nothing (display N is port 6000+N).
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)
    display = "127.0.0.1:%d" % (silent.getsockname()[1] - 6000)
    taken = []
    try:
        terminfo = os.path.join(folder, "terminfo")
        for sub in ("x", "78"):  # by first letter, and by its hex on some systems
            os.makedirs(os.path.join(terminfo, sub))
            os.mkfifo(os.path.join(terminfo, sub, "xterm-256color"))
        played = os.path.join(folder, "played")
        os.makedirs(played)
        recording = os.path.join(folder, "game.q7rec")
        sim = os.path.join(build, "q7-sim")
        subprocess.run([sim, "--record", recording], input=b"key ENTER\n", cwd=played,
                       capture_output=True, timeout=20)
        if not os.path.exists(recording):
            fail("no recording to replay")
        scratch = os.path.join(folder, "tmp")
        os.makedirs(scratch)
        work = os.path.join(folder, "work")
        os.makedirs(work)
        def waits_on_terminfo(game):
            try:
                with open(f"/proc/{game.process.pid}/wchan") as f:
                    return f.read() in ("wait_for_partner", "fifo_open")
            except OSError:
                return False

        def waits_on_display(game):
            silent.settimeout(0.05)
            try:
                taken.append(silent.accept()[0])
            except OSError:
                pass
            return bool(taken)

        # what | q7's words | its environment | what shows it waits
        stalls = [("terminfo", [], {"TERMINFO": terminfo, "TERM": "xterm-256color"},
                   waits_on_terminfo),
                  ("display", ["--window"], {"DISPLAY": display, "WAYLAND_DISPLAY": "",
                                             "SDL_VIDEODRIVER": ""}, waits_on_display)]
        for stall, words, env, waits in stalls:
            for args in (["--record", "new.q7rec"], ["--replay", recording]):
                for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                    what = f"{stall}, {args[0]}, {sig.name}"
                    game = Game(args=words + args, cwd=work,
                                env={"TMPDIR": scratch, "SDL_AUDIODRIVER": "dummy", **env})
                    try:
                        end = time.monotonic() + 10
                        while time.monotonic() < end and not waits(game):
                            time.sleep(0.05)
                        if time.monotonic() >= end:
                            fail(f"{what}: q7 never waited on the {stall}")
                        time.sleep(0.2)
                        game.process.send_signal(sig)
                        status = game.status(5)
                        if status is None:
                            fail(f"{what}: q7 still runs 5 s after the signal, in its start-up")
                        if status not in (-sig, 128 + sig):
                            fail(f"{what}: status {status}")
                        if not game.settings_as_before():
                            fail(f"{what}: the terminal's settings were changed")
                        game.read(0.2)
                        if ENTER in game.out:
                            fail(f"{what}: the alternate screen was taken")
                        if os.listdir(work) or os.listdir(scratch):
                            fail(f"{what}: left behind: {os.listdir(work) + os.listdir(scratch)}")
                    finally:
                        game.end()
                        while taken:
                            taken.pop().close()
    finally:
        silent.close()
        subprocess.run(["rm", "-rf", folder])


def no_controlling_terminal():
    """Started with no controlling terminal (setsid), stopped and continued: q7 gives the
    terminal back on the stop and takes it again on the continue."""
    game = Game(controlling=False, env={"SDL_AUDIODRIVER": "dummy"})
    try:
        if not game.wait_screen("ＲＯＵＬＥＴＴＥ", 20):
            fail("the title does not run")
        game.process.send_signal(signal.SIGTSTP)
        if not game.wait_for(LEAVE, 10):
            fail("SIGTSTP: the normal screen was not asked back")
        time.sleep(0.3)
        if not game.settings_as_before():
            fail("SIGTSTP: the terminal's settings were not put back")
        game.process.send_signal(signal.SIGCONT)
        if not game.wait_for(ENTER, 10):
            fail("SIGCONT: q7 did not take the terminal back")
        if not raw(termios.tcgetattr(game.slave)):
            fail("SIGCONT: the terminal is still cooked and echoing")
        if not game.wait_screen("なん番に賭けますか", 30):
            fail("SIGCONT: the game does not go on")
        game.process.send_signal(signal.SIGTERM)
        if game.status(10) != 143:
            fail("SIGTERM after SIGCONT: not status 143")
        if not game.settings_as_before():
            fail("SIGTERM after SIGCONT: the terminal's settings were not put back")
    finally:
        game.end()


def refused(game, want_in_line, what):
    """q7 ended at once with status 2 and one line, and left the terminal untouched."""
    status = game.status(10)
    game.read(0.3)
    message = game.process.stderr.read().decode("utf-8", "replace")
    if status != 2:
        fail(f"{what}: status {status}, want 2 ({message!r})")
    if message.count("\n") != 1 or want_in_line not in message:
        fail(f"{what}: want one line naming {want_in_line!r}, got {message!r}")
    if game.out:
        fail(f"{what}: wrote to the terminal: {game.out[:80]!r}")
    if not game.settings_as_before():
        fail(f"{what}: the terminal's settings changed")


def make_locales(folder):
    """Locales of the three codesets and of one the game cannot show, compiled into `folder`
    (LOCPATH); None where the locale sources are missing."""
    made = {}
    for name, source, charmap in [("ja_JP.eucJP", "ja_JP", "EUC-JP"),
                                  ("ja_JP.SJIS", "ja_JP", "SHIFT_JIS"),
                                  ("en_US.ISO-8859-1", "en_US", "ISO-8859-1")]:
        run = subprocess.run(["localedef", "-i", source, "-f", charmap, os.path.join(folder, name)],
                             capture_output=True)
        if os.path.isdir(os.path.join(folder, name)):
            made[charmap] = name
    return made


def codesets():
    """A locale of EUC-JP or Shift-JIS gets the game in its own bytes and its typed Japanese
    taken; one of another codeset is refused, naming it; UTF-8 plays as ever; TERM=dumb is
    refused."""
    folder = tempfile.mkdtemp()
    try:
        locales = make_locales(folder)
        for charmap, codec in [("EUC-JP", "euc_jp"), ("SHIFT_JIS", "shift_jis")]:
            if charmap not in locales:
                print(f"SKIP: no {charmap} locale could be made (localedef, locales)")
                sys.exit(0)
            env = {"LOCPATH": folder, "LANG": locales[charmap], "LC_ALL": "",
                   "LC_CTYPE": "", "SDL_AUDIODRIVER": "dummy"}
            game = Game(args=["2"], env=env)
            try:
                if not game.wait_screen("親になる最初の方＝", 20, codec):
                    fail(f"{charmap}: the name prompt is not shown in {charmap}")
                if "ＲＯＵＬＥＴＴＥ".encode() in game.out:
                    fail(f"{charmap}: UTF-8 sent to the terminal")
                game.type("あい".encode(codec))
                if not game.wait_screen("最初の方＝ あい", 10, codec):
                    fail(f"{charmap}: typed Japanese did not reach the name")
            finally:
                game.end()
            # The command line is in the locale's bytes too.
            game = Game(args=["ひな".encode(codec)], env=env)
            try:
                if not game.wait_screen("ひなさん", 30, codec):
                    fail(f"{charmap}: a name on the command line is not read in {charmap}")
            finally:
                game.end()
        if "ISO-8859-1" in locales:
            game = Game(env={"LOCPATH": folder, "LANG": locales["ISO-8859-1"], "LC_ALL": "",
                             "LC_CTYPE": ""})
            refused(game, "ISO-8859-1", "an ISO-8859-1 locale")
            game.end()
        game = Game(env={"LANG": "C.UTF-8", "LC_ALL": "", "SDL_AUDIODRIVER": "dummy"})
        try:
            if not game.wait_screen("ＲＯＵＬＥＴＴＥ", 20):
                fail("UTF-8: the title is not shown")
        finally:
            game.end()
        game = Game(env={"TERM": "dumb"})
        refused(game, "TERM=dumb", "TERM=dumb")
        game.end()
    finally:
        subprocess.run(["rm", "-rf", folder])


def raw_keys_refused():
    """A terminal that will not take raw keys (here: q7 in an orphaned process group in the
    background, where the settings cannot be changed): one line, status 2, and the terminal
    left as it was."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("SKIP: cannot become a subreaper")
        sys.exit(0)
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    error_read, error_write = os.pipe()
    me = os.getpid()
    # The session's leader keeps the terminal as its controlling terminal; its child starts
    # q7 in a group of its own and goes, so that the group is orphaned (its parent, this
    # process, is of another session).
    leader = os.fork()
    if leader == 0:
        try:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            if os.fork() == 0:
                if os.fork() == 0:
                    os.setpgid(0, 0)
                    while os.getppid() != me:
                        time.sleep(0.01)
                    os.dup2(slave, 0)
                    os.dup2(slave, 1)
                    os.dup2(error_write, 2)
                    env = dict(os.environ, TERM="xterm-256color", SDL_AUDIODRIVER="dummy")
                    env.pop("TMUX", None)
                    os.execve(q7, [q7], env)
                os._exit(0)
            time.sleep(30)
        finally:
            os._exit(0)
    os.close(error_write)
    deadline = time.monotonic() + 10
    status = None
    while time.monotonic() < deadline and status is None:
        pid, code = os.waitpid(-1, os.WNOHANG)
        if pid and pid != leader:
            status = os.waitstatus_to_exitcode(code)
        time.sleep(0.05)
    os.kill(leader, signal.SIGKILL)
    os.waitpid(leader, 0)
    message = os.read(error_read, 4096).decode("utf-8", "replace")
    fcntl.fcntl(master, fcntl.F_SETFL, os.O_NONBLOCK)
    try:
        written = os.read(master, 4096)
    except OSError:
        written = b""
    if status is None:
        fail("q7 did not end")
    if status != 2:
        fail(f"status {status}, want 2 ({message!r})")
    if message.count("\n") != 1 or "raw keys" not in message:
        fail(f"want one line about raw keys, got {message!r}")
    if written:
        fail(f"wrote to the terminal: {written[:80]!r}")
    if termios.tcgetattr(slave) != before:
        fail("the terminal's settings changed")


def window_last_screen():
    """q7 --window started from a terminal: the screen the game leaves (the usage text) is
    printed to that terminal afterwards in the locale's codeset and in the colours its TERM
    takes, as when the game is played in the terminal itself."""
    for tool in ["Xvfb", "xdotool", "localedef"]:
        if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode:
            print(f"SKIP: {tool} is not installed")
            sys.exit(0)
    folder = tempfile.mkdtemp()
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    game = None
    try:
        display = os.read(read_end, 64).decode().strip()
        locales = make_locales(folder)
        if "EUC-JP" not in locales:
            print("SKIP: no EUC-JP locale could be made (localedef, locales)")
            sys.exit(0)
        env = {"LOCPATH": folder, "LANG": locales["EUC-JP"], "LC_ALL": "", "LC_CTYPE": "",
               "DISPLAY": ":" + display, "SDL_AUDIODRIVER": "dummy", "TERM": "linux"}
        game = Game(args=["--window", "?"], env=env)
        found = subprocess.run(["timeout", "20", "xdotool", "search", "--sync", "--name", "^Q7$"],
                               capture_output=True, text=True, env={**os.environ, **env})
        window = found.stdout.split()[:1]
        if not window:
            fail("no window called Q7")
        # The window stays with the usage text until a key: one a second, until it goes.
        for _ in range(20):
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]],
                           env={**os.environ, **env}, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "space"],
                           env={**os.environ, **env}, stderr=subprocess.DEVNULL)
            if game.status(1) is not None:
                break
        if game.status(1) != 1:
            fail("the usage text's window did not end the game with status 1 at a key")
        game.read(0.5)
        # Each glyph is placed on its own (its width may be in doubt): looked for one by one.
        for glyph in "コマンドラインから":
            if glyph.encode("euc_jp") not in game.out:
                fail(f"the usage text is not in EUC-JP: {glyph} is missing from the "
                     f"{len(game.out)} bytes q7 wrote; its errors: {game.errors()!r}")
            if glyph.encode() in game.out:
                fail(f"the usage text came in UTF-8: {glyph}")
        if b"38;5;" in game.out or b"48;5;" in game.out:
            fail("256 colours for TERM=linux")
    finally:
        if game:
            game.end()
        xvfb.kill()
        xvfb.wait()
        os.close(read_end)
        subprocess.run(["rm", "-rf", folder])


CASES = {"flood": flood, "stalled": stalled, "non_blocking": non_blocking,
         "start_ended": start_ended, "no_controlling_terminal": no_controlling_terminal,
         "codesets": codesets, "raw_keys_refused": raw_keys_refused,
         "window_last_screen": window_last_screen}

if __name__ == "__main__":
    if not os.access(q7, os.X_OK):
        print(f"SKIP: {q7} is not built")
        sys.exit(0)
    CASES[sys.argv[2]]()
    print("PASS")
