"""A late joiner's catch-up on a long party game, in the page (a benchmark, not a test).

A stand-in for the party's host on 127.0.0.1 serves the built page and, on /party, a game of
ROUNDS rounds of random play (build/q7-random-play) as a host sends a device that joins once the
game is over: the whole log, the clock past its end, the end. Headless Chromium joins as a
watcher; the figure is the time from the join to the page's game having played to its end at
full speed.

usage: python3 bench/party_catch_up.py BUILD_DIR PAGE_DIR [ROUNDS]   (Debian's python3 with
python3-websockets; PAGE_DIR is a built page, such as build-web)
"""
import asyncio
import http
import mimetypes
import os
import subprocess
import sys
import threading
import time
import warnings

# Debian 12's websockets (10) has only its first client and server; Debian 13's (15) keeps them
# beside new ones whose options and frame writing differ, so the devices speak through them on
# both, its warnings about them aside.
warnings.filterwarnings("ignore", category=DeprecationWarning)
from websockets.legacy.server import serve as ws_serve  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

build, page_dir = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
version = subprocess.run([os.path.join(build, "q7"), "--version"], capture_output=True,
                         text=True).stdout.split()[1]
script = subprocess.run([os.path.join(build, "q7-random-play"), "--players", "2", "--rounds",
                         str(rounds), "--lasting"], capture_output=True, text=True).stdout
log = "# recorded by q7 %s\n" % version + script
CODE = "123456"
mimetypes.add_type("application/wasm", ".wasm")
mimetypes.add_type("text/javascript", ".js")


async def page_file(path, headers):
    if headers.get("Upgrade", "").lower() == "websocket":
        return None
    name = path.split("?")[0].lstrip("/") or "index.html"
    file = os.path.join(page_dir, name)
    if "/" in name or not os.path.isfile(file):
        return (http.HTTPStatus.NOT_FOUND, [], b"not found\n")
    body = open(file, "rb").read()
    kind = mimetypes.guess_type(name)[0] or "application/octet-stream"
    return (http.HTTPStatus.OK, [("Content-Type", kind)], body)


async def device(ws, path):
    if await ws.recv() != "hello " + CODE:
        return
    await ws.recv()  # the choice: every device watches here
    await ws.send("watching")
    at = 0
    while at < len(log):
        end = log.rfind("\n", at, at + 16000) + 1 if at + 16000 < len(log) else len(log)
        await ws.send("log\n" + log[at:end])
        at = end
    await ws.send("clock 9999999999")
    await ws.send("end")
    await ws.wait_closed()


def serve(ready):
    async def main():
        async with ws_serve(device, "127.0.0.1", 0, process_request=page_file,
                                    max_size=None) as server:
            ready.append(server.sockets[0].getsockname()[1])
            await asyncio.Future()
    asyncio.run(main())


ready = []
threading.Thread(target=serve, args=(ready,), daemon=True).start()
while not ready:
    time.sleep(0.05)
port = ready[0]

browser = cdp.Browser(1280, 900)
try:
    browser.open("http://127.0.0.1:%d/?party" % port)
    if not browser.wait_for("!!document.getElementById('party-code')", 30):
        raise SystemExit("party-catch-up: the page shows no form to join")
    browser.evaluate("document.getElementById('party-code').value = %r" % CODE)
    start = time.monotonic()
    browser.evaluate("document.getElementById('party-form').requestSubmit()")
    if not browser.wait_for("q7.status === 'party ended' || q7.status === 'party stopped'", 300):
        raise SystemExit("party-catch-up: the page did not reach the game's end")
    took = time.monotonic() - start
    status = browser.evaluate("q7.status + ': ' + document.getElementById('party-status').textContent")
    print("party-catch-up: %d rounds (%d keys, %d bytes of log) caught up in the page in %.2f s"
          " (%s; goal: at most 1 s)" % (rounds, sum(1 for l in log.split("\n")
                                                    if l.startswith(("key ", "type "))),
                                       len(log), took, status))
finally:
    browser.close()
