"""The party's costs on loopback, measured in one run (a benchmark, not a test):

  latency  from a key a seat sends to the moment the last of 40 devices (8 seats, 32 watchers)
           has its line of the log, p50 and p99, beside a bare WebSocket echo through civetweb
           (bench/party_echo.cpp) measured in the same moments;
  CPU      the host's, while the ball runs, with the 40 devices and with none, in % of a core.

usage: python3 bench/party_bench.py BUILD_DIR [KEYS]   (Debian's python3 with python3-websockets)
"""
import asyncio
import os
import re
import statistics
import subprocess
import sys
import time
import warnings

# Debian 12's websockets (10) has only its first client and server; Debian 13's (15) keeps them
# beside new ones whose options and frame writing differ, so the devices speak through them on
# both, its warnings about them aside.
warnings.filterwarnings("ignore", category=DeprecationWarning)
import websockets  # noqa: E402
from websockets.legacy.client import connect as ws_connect  # noqa: E402

build = sys.argv[1]
samples = int(sys.argv[2]) if len(sys.argv) > 2 else 60
socket = "q7-party-bench-%d" % os.getpid()
NAMES = ["a", "b", "c", "d", "e", "f", "g", "h"]


def tmux(*args):
    return subprocess.run(["tmux", "-L", socket, *args], capture_output=True, text=True,
                          timeout=10).stdout


def pane():
    return tmux("capture-pane", "-p", "-t", "t")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


class Device:
    def __init__(self, ws):
        self.ws = ws
        self.keys = 0
        self.times = []  # when each key line came
        self.asked = 0
        self.seat_answer = None
        self.task = asyncio.ensure_future(self.read())

    async def read(self):
        try:
            async for m in self.ws:
                if m.startswith("log\n"):
                    now = time.monotonic()
                    for line in m[4:].split("\n"):
                        if line.startswith(("key ", "type ")):
                            self.keys += 1
                            self.times.append(now)
                elif m.startswith("asked "):
                    self.asked = int(m.split(" ")[1])
                elif m.startswith(("seat ", "watching")):
                    self.seat_answer = m
        except websockets.ConnectionClosed:
            pass


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


async def until(test, what, limit=30):
    for _ in range(limit * 50):
        if test():
            return
        await asyncio.sleep(0.02)
    raise SystemExit("party-bench: %s: not within %d s" % (what, limit))


async def main():
    echo = subprocess.Popen([os.path.join(build, "party-echo")], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    echo_port = int(echo.stdout.readline())
    tmux("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "100", "-y", "30",
         "exec env SDL_AUDIODRIVER=dummy LANG=C.UTF-8 %s --party %s"
         % (os.path.join(build, "q7"), " ".join(NAMES)))
    try:
        for _ in range(200):
            m = re.search(r"127\.0\.0\.1:(\d+)/\S*  room code (\d+)", pane())
            if m:
                break
            time.sleep(0.05)
        if not m:
            raise SystemExit("party-bench: the host did not start:\n" + pane())
        port, code = int(m.group(1)), m.group(2)
        host_pid = int(tmux("display", "-p", "-t", "t", "#{pane_pid}").strip())
        devices = []
        for n in range(40):
            ws = await ws_connect("ws://127.0.0.1:%d/party" % port, max_size=None)
            device = Device(ws)
            await ws.send("hello " + code)
            await ws.send("seat %d bench" % (n + 1) if n < 8 else "watch")
            devices.append(device)
        await until(lambda: all(d.seat_answer for d in devices), "the devices' seats")
        tmux("send-keys", "-t", "t", "Enter")
        await until(lambda: devices[0].asked == 1, "player 1 asked")
        await asyncio.sleep(1)

        # Latency: a refused Backspace at the bet prompt, one at a time.
        echo_ws = await ws_connect("ws://127.0.0.1:%d/echo" % echo_port)
        party, bare = [], []
        for i in range(samples):
            sent = time.monotonic()
            await devices[0].ws.send("key BS")
            await echo_ws.send("key BS")
            await echo_ws.recv()
            bare.append(time.monotonic() - sent)
            await until(lambda: all(d.keys > i for d in devices), "key %d everywhere" % i)
            party.append(max(d.times[i] for d in devices) - sent)
            await asyncio.sleep(0.4)  # the refusal's tune, so that keys never wait in the queue
        await echo_ws.close()

        # Every player bets the defaults, the parent starts the ball: it runs until SPACE.
        for n in range(8):
            await until(lambda: devices[0].asked == n + 1, "player %d asked" % (n + 1))
            await devices[n].ws.send("key ENTER")
            await devices[n].ws.send("key ENTER")
        await until(lambda: devices[0].asked == 1, "the parent asked to start")
        await asyncio.sleep(1)
        await devices[0].ws.send("key SPACE")
        await asyncio.sleep(1)
        window = 5
        before = cpu_seconds(host_pid)
        await asyncio.sleep(window)
        with_devices = (cpu_seconds(host_pid) - before) / window * 100
        for d in devices:
            await d.ws.close()
        await asyncio.sleep(1)
        before = cpu_seconds(host_pid)
        await asyncio.sleep(window)
        without = (cpu_seconds(host_pid) - before) / window * 100

        ms = lambda v: "%.2f ms" % (v * 1000)
        print("party-bench: %d keys, 8 seats and 32 watchers on loopback" % samples)
        print("  key to the last device's log line: p50 %s, p99 %s" %
              (ms(percentile(party, 50)), ms(percentile(party, 99))))
        print("  bare civetweb echo round trip:     p50 %s, p99 %s" %
              (ms(percentile(bare, 50)), ms(percentile(bare, 99))))
        print("  p99 over the echo's p99: %s (goal: within one ball move, 22 ms)" %
              ms(percentile(party, 99) - percentile(bare, 99)))
        print("  host CPU while the ball runs: %.1f %% of a core with 40 devices, %.1f %% with none"
              " (%+.1f %%; goal: at most 3 %% more)" % (with_devices, without, with_devices - without))
        print("  mean over all keys: %s (echo %s)" % (ms(statistics.mean(party)),
                                                      ms(statistics.mean(bare))))
    finally:
        tmux("kill-server")
        echo.stdin.close()
        echo.wait(10)


asyncio.run(main())
