"""A party device for the tests: a WebSocket client of q7 --party on 127.0.0.1 that keeps
everything the host sent it, with a time limit on every wait."""
import asyncio
import subprocess
import warnings

# Debian 12's websockets (10) has only its first client and server; Debian 13's (15) keeps them
# beside new ones whose options and frame writing differ, so the devices speak through them on
# both, its warnings about them aside.
warnings.filterwarnings("ignore", category=DeprecationWarning)
import websockets  # noqa: E402
from websockets.legacy.client import connect as ws_connect  # noqa: E402

LIMIT = 20  # seconds any one wait may take


class Device:
    def __init__(self, port, origin=None, headers=None):
        self.port = port
        self.origin = origin
        self.headers = headers or {}
        self.log = ""
        self.clock = 0
        self.asked = 0
        self.seat = 0
        self.token = ""
        self.notes = []  # every message but log and clock, in order
        self.ended = False
        self.closed = False
        self.ws = None
        self.reader = None

    async def open(self):
        self.ws = await asyncio.wait_for(
            ws_connect(f"ws://127.0.0.1:{self.port}/party", origin=self.origin,
                               extra_headers=self.headers, max_size=None), LIMIT)
        self.reader = asyncio.ensure_future(self._read())
        return self

    async def _read(self):
        try:
            async for message in self.ws:
                if message.startswith("log\n"):
                    self.log += message[4:]
                elif message.startswith("clock "):
                    self.clock = int(message[6:])
                else:
                    self.notes.append(message)
                    words = message.split(" ")
                    if words[0] == "asked":
                        self.asked = int(words[1])
                    elif words[0] == "seat":
                        self.seat, self.token = int(words[1]), words[2]
                    elif message == "end":
                        self.ended = True
        except websockets.ConnectionClosed:
            pass
        self.closed = True

    async def send(self, text):
        await self.ws.send(text)

    async def until(self, test, what, limit=LIMIT):
        """Waits until test() holds; fails the test after `limit` seconds."""
        for _ in range(int(limit * 50)):
            if test():
                return
            await asyncio.sleep(0.02)
        raise AssertionError(f"{what}: not within {limit} s (notes {self.notes[-5:]}, "
                             f"clock {self.clock}, closed {self.closed})")

    async def join(self, code, choice):
        await self.send(f"hello {code}")
        await self.send(choice)
        return self

    def keys(self):
        """The key lines of the log so far."""
        return [l for l in self.log.split("\n") if l.startswith(("key ", "type "))]

    async def close(self):
        if self.ws:
            await self.ws.close()
        if self.reader:
            await asyncio.wait_for(self.reader, LIMIT)


def pane(socket):
    return subprocess.run(["tmux", "-L", socket, "capture-pane", "-p", "-t", "t"],
                          capture_output=True, text=True, timeout=10).stdout


async def pane_shows(socket, text, limit=LIMIT):
    for _ in range(int(limit * 20)):
        if text in pane(socket):
            return
        await asyncio.sleep(0.05)
    raise AssertionError(f"the pane never showed {text!r}:\n{pane(socket)}")


def tmux_keys(socket, *keys):
    subprocess.run(["tmux", "-L", socket, "send-keys", "-t", "t", *keys], check=True, timeout=10)
