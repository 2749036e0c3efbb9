"""A small driver for headless Firefox over its Marionette protocol, with Python's standard
library only: JSON messages on a TCP socket to 127.0.0.1, each sent as "LENGTH:JSON".

    browser = Firefox(width, height)
    browser.open(url); browser.evaluate("document.title"); browser.close()

Firefox picks a free port itself (marionette.port 0) and writes it into its profile.
"""

import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

import page_checks


class ProtocolError(Exception):
    pass


def find_firefox():
    for name in ("firefox-esr", "firefox"):
        path = shutil.which(name)
        if path:
            return path
    return None


PREFS = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
    # Sound without a gesture, as the Chromium runs have it.
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    # Service workers on the test's plain-HTTP 127.0.0.1.
    "dom.serviceWorkers.enabled": True,
    "dom.serviceWorkers.testing.enabled": True,
    "dom.disable_open_during_load": False,
}


class Firefox:
    """One headless Firefox with one page; close() ends it and removes its profile."""

    def __init__(self, width=1280, height=900, prefs=None):
        # A Firefox that does not answer at its start (on a loaded machine) is replaced by a
        # fresh one, twice at most; a failure past the start is the test's own.
        for _ in range(3):
            try:
                self._start(width, height, prefs)
                return
            except (ProtocolError, OSError) as e:
                failure = e
                self._abandon()
        raise ProtocolError("set-up: Firefox did not start in 3 tries: %s" % failure)

    def _abandon(self):
        sock = getattr(self, "sock", None)
        if sock:
            sock.close()
        process = getattr(self, "process", None)
        if process and process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _start(self, width, height, prefs):
        self.sock = None
        self.process = None
        self.profile = tempfile.mkdtemp(prefix="q7-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in {**PREFS, **(prefs or {})}.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_HEADLESS_WIDTH=str(width),
                   MOZ_HEADLESS_HEIGHT=str(height))
        self.process = subprocess.Popen(
            [find_firefox(), "--headless", "--marionette", "-remote-allow-system-access",
             "--no-remote", "--profile",
             self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=env)
        self._next_id = 0
        self._buffer = b""
        self.sock = self._connect(60)
        self._read()  # the server's greeting
        self.call("WebDriver:NewSession", capabilities={"alwaysMatch": {"acceptInsecureCerts": True}})
        self.set_window(width, height)

    def _port(self):
        for name, pattern in (("MarionetteActivePort", r"(\d+)"),
                              ("prefs.js", r'"marionette\.port",\s*(\d+)')):
            try:
                with open(os.path.join(self.profile, name)) as f:
                    m = re.search(pattern, f.read())
                if m and int(m.group(1)):
                    return int(m.group(1))
            except OSError:
                pass
        return None

    def _connect(self, seconds):
        # The port is taken once two looks a moment apart agree: a file read while Firefox
        # writes it can hold the first digits of the number alone, the port of another server.
        deadline = time.monotonic() + seconds
        last = None
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise ProtocolError("Firefox ended at start with %d" % self.process.returncode)
            now = self._port()
            port = now if now and now == last else None
            last = now
            if port:
                try:
                    return socket.create_connection(("127.0.0.1", port), timeout=5)
                except OSError:
                    pass
            time.sleep(0.2)
        raise ProtocolError("Firefox opened no Marionette port")

    def close(self):
        try:
            self.call("Marionette:Quit", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        try:
            self.sock.close()
        except OSError:
            pass
        shutil.rmtree(self.profile, ignore_errors=True)

    # -- the protocol ---------------------------------------------------------------------------

    def _read(self, timeout=60):
        self.sock.settimeout(timeout)
        while True:
            m = re.match(rb"(\d+):", self._buffer)
            if m and len(self._buffer) >= m.end() + int(m.group(1)):
                end = m.end() + int(m.group(1))
                message, self._buffer = self._buffer[m.end():end], self._buffer[end:]
                return json.loads(message)
            try:
                chunk = self.sock.recv(1 << 16)
            except socket.timeout:
                raise ProtocolError("no answer from Firefox")
            if not chunk:
                raise ProtocolError("Firefox has gone")
            self._buffer += chunk

    def call(self, command, timeout=60, **params):
        self._next_id += 1
        body = json.dumps([0, self._next_id, command, params]).encode()
        self.sock.sendall(str(len(body)).encode() + b":" + body)
        while True:
            answer = self._read(timeout)
            if answer[0] == 1 and answer[1] == self._next_id:
                if answer[2]:
                    raise ProtocolError("%s: %s" % (command, answer[2]))
                return answer[3]

    # -- the page -------------------------------------------------------------------------------

    def set_window(self, width, height):
        self.call("WebDriver:SetWindowRect", width=width, height=height)

    def open(self, url, keep_game=False):
        """Navigates to `url`. The game of the page left is not kept for the next visit (as if
        its player had chosen New game) unless `keep_game`."""
        if not keep_game:
            try:
                self.call("WebDriver:ExecuteScript", script=page_checks.FORGET_GAME)
            except Exception:
                pass  # no page yet
        self.call("WebDriver:Navigate", url=url)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page; promises are awaited."""
        script = ("const done = arguments[arguments.length - 1];"
                  " Promise.resolve().then(() => (%s)).then((v) => done({v}),"
                  " (e) => done({e: String(e && e.stack || e)}));" % expression)
        result = self.call("WebDriver:ExecuteAsyncScript", timeout=timeout + 5, script=script,
                           args=[], scriptTimeout=timeout * 1000)
        value = result.get("value") if isinstance(result, dict) else result
        if value is None:
            return None
        if "e" in value:
            raise ProtocolError("%s: %s" % (expression[:80], value["e"]))
        return value.get("v")

    def chrome(self, script):
        """Runs a script in the browser's own window (zoom and the like)."""
        self.call("Marionette:SetContext", value="chrome")
        try:
            return self.call("WebDriver:ExecuteScript", script=script, args=[])
        finally:
            self.call("Marionette:SetContext", value="content")

    def wait_for(self, expression, seconds=20):
        """Polls until a JavaScript expression is true; false when it never became so. While the
        page is still loading, an expression that throws counts as false."""
        return page_checks.poll(self.evaluate, expression, seconds, ProtocolError)

    def keys(self, *keys):
        """Keys pressed and released one after the other; each a character or a WebDriver key
        ("\\ue007" RETURN, "\\ue004" TAB, ...), a pair (SHIFT, key) for one with Shift held."""
        actions = []
        for key in keys:
            held = ()
            if isinstance(key, tuple):
                held, key = key[:-1], key[-1]
            actions += [{"type": "keyDown", "value": k} for k in held]
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
            actions += [{"type": "keyUp", "value": k} for k in reversed(held)]
        self.call("WebDriver:PerformActions",
                  actions=[{"type": "key", "id": "keyboard", "actions": actions}])
        self.call("WebDriver:ReleaseActions")

    def tap(self, x, y):
        """A touch at (x, y) of the page's viewport."""
        self.call("WebDriver:PerformActions", actions=[{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}])
        self.call("WebDriver:ReleaseActions")


# WebDriver's codes for the keys the tests press.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Space": " ", "Backspace": "\ue003",
        "End": "\ue010", "Home": "\ue011", "Tab": "\ue004", "Shift": "\ue008"}
