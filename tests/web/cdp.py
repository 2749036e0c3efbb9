"""A small driver for headless Chromium over its DevTools protocol, and a server for the page.

The browser speaks the protocol on a pipe (--remote-debugging-pipe: JSON messages ended by a
NUL byte on file descriptors 3 and 4), so no port and no WebSocket library are needed. The page
is served from 127.0.0.1 on a port of its own by a server in this process.
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import zlib

import page_checks


class ProtocolError(Exception):
    pass


def serve(folder, held=None):
    """Serves `folder` on 127.0.0.1 on a free port; returns (server, base URL). `held` maps a
    path ("/q7-keypad.js") to a threading.Event: that file is sent only once the event is set,
    as a slow network would bring it."""
    handler = functools.partial(QuietHandler, directory=folder, held=held or {})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def __init__(self, *args, held, **kwargs):
        self.held = held
        super().__init__(*args, **kwargs)

    def do_GET(self):
        gate = self.held.get(self.path.split("?")[0])
        if gate:
            gate.wait(60)
        try:
            super().do_GET()
        except ConnectionError:
            pass  # the browser left the page while the file came

    def log_message(self, *args):
        pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless browser with one page; close() ends it and removes its profile."""

    def __init__(self, width=1280, height=900):
        # A browser that does not answer at its start (on a loaded machine) is replaced by a
        # fresh one, twice at most; a failure past the start is the test's own.
        for _ in range(3):
            try:
                self._start(width, height)
                return
            except (ProtocolError, OSError) as e:
                failure = e
                self._abandon()
        raise ProtocolError("set-up: Chromium did not start in 3 tries: %s" % failure)

    def _abandon(self):
        process = getattr(self, "process", None)
        if process and process.poll() is None:
            process.kill()
            process.wait()
        for fd in (getattr(self, "_to_browser", None), getattr(self, "_from_browser", None)):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _start(self, width, height):
        self.process = None
        self._to_browser = self._from_browser = None
        self.profile = tempfile.mkdtemp(prefix="q7-chromium-")
        args = [find_chromium(), "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile,
                "--remote-debugging-pipe", "--autoplay-policy=no-user-gesture-required",
                "--window-size=%d,%d" % (width, height), "--force-device-scale-factor=1"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # The browser's ends go to descriptors 3 and 4. Copied above 10 first, so that neither
        # already is 3 or 4 (a dup2 onto itself would leave it closed at exec).
        child_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        child_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
        os.close(to_browser_r)
        os.close(from_browser_w)

        def give_pipes():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)
            os.close(child_r)
            os.close(child_w)

        self.process = subprocess.Popen(args + ["about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        pass_fds=(), preexec_fn=give_pipes, close_fds=False)
        os.close(child_r)
        os.close(child_w)
        self._next_id = 0
        self._buffer = b""
        self.events = []
        self.console = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.call(domain + ".enable", session=True)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    # -- the protocol ---------------------------------------------------------------------------

    def _read_message(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise ProtocolError("no answer from the browser")
            import select
            ready, _, _ = select.select([self._from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self._from_browser, 1 << 16)
                if not chunk:
                    raise ProtocolError("the browser has gone")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, timeout=60, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message(timeout)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise ProtocolError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self._note_event(answer)

    def _note_event(self, event):
        if event.get("method") == "Runtime.consoleAPICalled":
            args = event["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif event.get("method") == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(event["params"]["exceptionDetails"])[:500])
        self.events.append(event)

    # -- the page ---------------------------------------------------------------------------------

    def open(self, url, keep_game=False):
        """Navigates to `url`. The game of the page left is not kept for the next visit (as if
        its player had chosen New game) unless `keep_game`."""
        if not keep_game:
            self.call("Runtime.evaluate", session=True, expression=page_checks.FORGET_GAME)
        self.call("Page.navigate", session=True, url=url)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page; promises are awaited."""
        result = self.call("Runtime.evaluate", session=True, timeout=timeout,
                           expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise ProtocolError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds=20):
        """Polls until a JavaScript expression is true; false when it never became so. While the
        page is still loading, an expression that throws counts as false."""
        return page_checks.poll(self.evaluate, expression, seconds, ProtocolError)

    def click(self, selector):
        """A click on the element as a person makes it (a gesture to the browser: one that may
        start a download, full screen or speech); returns where it clicked. Where the page has
        folded its bar behind the menu button, as it does when the window's height would cost
        the screen a size, the menu is opened first, as a person would."""
        folded = ("(() => { const e = document.querySelector(%s);"
                  " return !!e && !!e.closest('#bar') && document.body.classList.contains('folded')"
                  " && !document.body.classList.contains('menu-open'); })()" % json.dumps(selector))
        if self.evaluate(folded):
            self.click("#menu")
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                            % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=box[0], y=box[1],
                      button="left", clickCount=1)
        return box

    def key(self, code, key=None, text=None, shift=False, key_code=0):
        """One key pressed and released, as a keyboard sends it."""
        modifiers = 8 if shift else 0
        down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key or code,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", session=True, **down)
        self.call("Input.dispatchKeyEvent", session=True, type="keyUp", code=code,
                  key=key or code, windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def type_text(self, text):
        for ch in text:
            if ch.isdigit():
                self.key("Digit" + ch, ch, ch, key_code=ord(ch))
            elif ch == " ":
                self.key("Space", " ", " ", key_code=32)
            elif ch == ".":
                self.key("Period", ".", ".", key_code=190)
            else:
                self.call("Input.insertText", session=True, text=ch)

    def compose(self, text):
        """Text as an input method delivers it once composed."""
        self.call("Input.imeSetComposition", session=True, text=text, selectionStart=len(text),
                  selectionEnd=len(text))
        self.call("Input.insertText", session=True, text=text)


# Named keys as Input.dispatchKeyEvent wants them: code, key, Windows virtual key code.
KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, None),
    "Space": ("Space", " ", 32, " "),
    "Backspace": ("Backspace", "Backspace", 8, None),
    "End": ("End", "End", 35, None),
    "Home": ("Home", "Home", 36, None),
    "PageDown": ("PageDown", "PageDown", 34, None),
    "PageUp": ("PageUp", "PageUp", 33, None),
    "F1": ("F1", "F1", 112, None),
    "F5": ("F5", "F5", 116, None),
}


def press(browser, name, shift=False):
    code, key, key_code, text = KEYS[name]
    browser.key(code, key, text, shift=shift, key_code=key_code)


# -- PNG, as far as the tests need it ------------------------------------------------------------

def png_rgb(data):
    """(width, height, rows of RGB triples) of an 8-bit, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, chunks, palette = 8, b"", None
    width = height = colour_type = depth = 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            height = int.from_bytes(body[4:8], "big")
            depth, colour_type, interlace = body[8], body[9], body[12]
            if interlace or depth not in (1, 2, 4, 8):
                raise ValueError("unsupported PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            chunks += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(chunks)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = channels * depth
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        row = []
        for x in range(width):
            if depth == 8:
                px = line[x * channels:(x + 1) * channels]
                samples = list(px)
            else:
                bit = x * depth
                samples = [(line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)]
            if colour_type == 3:
                row.append(palette[samples[0]])
            elif colour_type in (0, 4):
                row.append((samples[0],) * 3)
            else:
                row.append(tuple(samples[:3]))
        rows.append(row)
    return width, height, rows


def data_url_bytes(url):
    return base64.b64decode(url.split(",", 1)[1])
