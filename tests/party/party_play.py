"""Two seats and a watcher play a round of a two-player party game held in tmux.

usage: party_play.py TMUX_SOCKET PORT ROOM_CODE RECORDING OUT_FOLDER

Before the game begins: a seat already held and a wrong token are refused, a wrong room code
is refused and closed, and the first seat floods a thousand keys, of which at most the PC's
type-ahead of 16 may reach the game. Then the round: the players' keys in their turns, another
seat's key and the watcher's key refused, the second player leaving in the middle of the bet and
coming back with the token, the parent quitting. Every device then holds the host's recording
byte for byte, and the recording holds exactly the keys that were taken. The pane at the retry
prompt goes to OUT_FOLDER/at_retry for the caller to hold against q7-sim; the game waits there
until the caller has made OUT_FOLDER/go_on (a late joiner catching up meanwhile).
"""
import os
import asyncio
import re
import sys

from party_client import Device, pane, pane_shows, tmux_keys

socket, port, code, recording, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]


def check(condition, what):
    if not condition:
        raise AssertionError(what)


async def main():
    a = await (await Device(port).open()).join(code, "seat 1 alice")
    b = await (await Device(port).open()).join(code, "seat 2 bob")
    w = await (await Device(port).open()).join(code, "watch")
    await a.until(lambda: a.seat == 1, "the first seat")
    await b.until(lambda: b.seat == 2, "the second seat")
    await w.until(lambda: "watching" in w.notes, "the watcher")
    check(re.fullmatch(r"[0-9a-f]{32}", a.token) and a.token != b.token, f"tokens {a.token} {b.token}")
    check(a.log.startswith("# recorded by q7 ") and "\nargs a b\n" in a.log, f"log {a.log!r}")

    # A seat someone holds, a token nobody has, a wrong room code.
    c = await (await Device(port).open()).join(code, "seat 1 mallory")
    await c.until(lambda: "refused seat taken" in c.notes, "a held seat refused")
    await c.send("back " + "0" * 32)
    await c.until(lambda: c.closed, "a wrong token closes")
    check("refused unknown token" in c.notes, f"wrong token: {c.notes}")
    d = await (await Device(port).open()).join(code[::-1] if code[::-1] != code else "000000", "watch")
    await d.until(lambda: d.closed, "a wrong room code closes")
    check(d.notes == ["refused wrong room code"] and not d.log, f"wrong code: {d.notes} {d.log!r}")

    # A flood from the first seat while nobody reads: Backspace on an empty field is refused,
    # so however many get in, the game goes on as before.
    await asyncio.gather(*(a.send("key BS") for _ in range(1000)))
    tmux_keys(socket, "Enter")
    await pane_shows(socket, "なん番に賭けますか")
    await a.until(lambda: a.asked == 1, "player 1 asked")
    # The type-ahead full: what comes before it has room again is dropped, as on the PC.
    await a.until(lambda: len(a.keys()) >= 16, "the flood's keys taken")

    # Out of turn: the second seat and the watcher.
    await b.send("key 9")
    await b.until(lambda: any(n.startswith("turn 1 ") for n in b.notes), "the second seat refused")
    await w.send("key 9")
    await w.until(lambda: "note watchers do not play" in w.notes, "the watcher refused")
    for key in ("5", "ENTER", "ENTER"):
        await a.send("key " + key)

    # The second player leaves in the middle of the bet and comes back on the same seat.
    await b.until(lambda: b.asked == 2, "player 2 asked")
    await b.send("key 7")
    await b.until(lambda: b.keys()[-1:] == ["key 7"], "the second player's number taken")
    token = b.token
    await b.close()
    b = await (await Device(port).open()).join(code, "back " + token)
    await b.until(lambda: b.seat == 2 and b.token == token, "the seat kept")
    for key in ("ENTER", "ENTER"):
        await b.send("key " + key)

    await b.until(lambda: b.asked == 1, "the parent asked to start")
    await a.send("key SPACE")
    await a.until(lambda: a.keys()[-1:] == ["key SPACE"], "the ball started")
    await b.send("key SPACE")  # not the parent's: refused
    await a.send("key SPACE")
    await pane_shows(socket, "再挑戦", 40)
    open(f"{out}/at_retry", "w", encoding="utf-8").write(pane(socket))
    for _ in range(60 * 20):
        if os.path.exists(f"{out}/go_on"):
            break
        await asyncio.sleep(0.05)
    await a.send("key ESC")
    await pane_shows(socket, "終了してもよろしいですか")
    await a.send("key ENTER")
    for device in (a, b, w):
        await device.until(lambda: device.ended, "the end")

    kept = open(recording, encoding="utf-8").read()
    for name, device in (("first seat", a), ("second seat", b), ("watcher", w)):
        check(device.log == kept, f"the {name}'s log differs from the recording")
    keys = a.keys()
    flood = 0
    while flood < len(keys) and keys[flood] == "key BS":
        flood += 1
    check(1 <= flood <= 16, f"{flood} keys of the flood reached the game")
    played = [k.split(" ", 1)[1] for k in keys[flood:]]
    check(played == ["5", "ENTER", "ENTER", "7", "ENTER", "ENTER", "SPACE", "SPACE", "ESC", "ENTER"],
          f"the keys taken: {played}")
    for device in (a, b, w):
        await device.close()


asyncio.run(asyncio.wait_for(main(), 150))
