"""Hostile devices against a party game held in tmux, which must play on.

usage: party_hostile.py TMUX_SOCKET PORT ROOM_CODE

Each hostile frame closes its own connection and no other; a page of another site, a name made
to point at the server, too many watchers and too many connections are refused; after too many
wrong room codes the address is refused at once. A steady watcher follows the game throughout.
"""
import asyncio
import sys

import websockets
from websockets.frames import Opcode

from party_client import Device, tmux_keys

socket, port, code = sys.argv[1], int(sys.argv[2]), sys.argv[3]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


async def refused_at_handshake(what, **options):
    try:
        device = await Device(port, **options).open()
    except (websockets.InvalidStatusCode, websockets.InvalidHandshake, ConnectionError):
        return
    await device.until(lambda: device.closed, what + " refused")


async def raw_upgrade(host):
    """The first line of the answer to an upgrade that names the server as `host`."""
    reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), 10)
    writer.write((f"GET /party HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n").encode())
    line = await asyncio.wait_for(reader.readline(), 10)
    writer.close()
    return line.decode(errors="replace").strip()


async def frame(ws, fin, opcode, data):
    await ws.write_frame(fin, opcode, data)


# What a device sends once it watches, and which closes its connection.
HOSTILE = [
    ("binary frame", lambda ws: ws.send(b"key ENTER")),
    ("frame over the size", lambda ws: ws.send("key " + "x" * 600)),
    ("not UTF-8", lambda ws: frame(ws, True, Opcode.TEXT, b"key \xff\xfe")),
    ("overlong UTF-8", lambda ws: frame(ws, True, Opcode.TEXT, b"type \xc0\xaf")),
    ("fragmented", lambda ws: frame(ws, False, Opcode.TEXT, b"key ")),
    ("control character", lambda ws: ws.send("key \x1b")),
    ("line feed", lambda ws: ws.send("watch\nkey ENTER")),
    ("unknown word", lambda ws: ws.send("rm -rf /")),
    ("second choice", lambda ws: ws.send("seat 1 again")),
]


async def main():
    steady = await (await Device(port).open()).join(code, "watch")
    await steady.until(lambda: "watching" in steady.notes, "the steady watcher")
    tmux_keys(socket, "Enter")
    await steady.until(lambda: steady.clock > 0, "the game's clock")

    # Before the room's code.
    early = await Device(port).open()
    await early.send("watch")
    await early.until(lambda: early.closed, "a choice before hello closes")
    check(early.notes == ["refused say hello first"], f"before hello: {early.notes}")

    for name, send in HOSTILE:
        device = await (await Device(port).open()).join(code, "watch")
        await device.until(lambda: "watching" in device.notes, name + ": watching")
        await send(device.ws)
        await device.until(lambda: device.closed, name + " closes its connection")
    before = steady.clock
    await steady.until(lambda: steady.clock > before, "the game plays on")
    check(not steady.closed, "the steady watcher was closed")

    # Other sites' pages and names that point here.
    await refused_at_handshake("another site's page", origin="http://elsewhere.example")
    for host in (f"rebound.example:{port}", f"127.0.0.1:{port + 1}", "rebound.example"):
        status = await raw_upgrade(host)
        check(not status.startswith("HTTP/1.1 101"), f"Host {host}: {status}")
    check((await raw_upgrade(f"127.0.0.1:{port}")).startswith("HTTP/1.1 101"),
          "the server's own address refused")

    # Watchers and connections, each to their bound.
    watchers = [await (await Device(port).open()).join(code, "watch") for _ in range(31)]
    for w in watchers:
        await w.until(lambda: "watching" in w.notes, "a watcher within the bound")
    extra = await (await Device(port).open()).join(code, "watch")
    await extra.until(lambda: extra.closed, "the 33rd watcher")
    check(extra.notes == ["refused no room to watch"], f"33rd watcher: {extra.notes}")
    idle = [await Device(port).open() for _ in range(48 - 32)]
    await refused_at_handshake("a connection over the bound")
    for device in watchers + idle:
        await device.close()
    await asyncio.sleep(0.5)

    # Wrong room codes: each answered only after a pause, then the address is refused.
    wrong = "000000" if code != "000000" else "111111"
    guessers = [await (await Device(port).open()).join(wrong, "watch") for _ in range(8)]
    for g in guessers:
        await g.until(lambda: g.closed, "a wrong code closes")
        check(g.notes == ["refused wrong room code"], f"wrong code: {g.notes}")
    await refused_at_handshake("an address after eight wrong codes")
    check(not steady.closed, "the steady watcher was closed")
    await steady.close()


asyncio.run(asyncio.wait_for(main(), 120))
