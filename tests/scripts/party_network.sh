#!/usr/bin/env bash
# The party's server and the machine's other addresses, in a network namespace of the test's own
# (unshare: its loopback holds 127.0.0.1 and 10.39.0.1, as a machine holds its loopback and its
# network address): without --party-address no connection to the other address is taken, and
# the page is not served there either; with --party-address 0.0.0.0 both are, the address is
# shown for the network, and a QR code of it stands below the lines when the terminal has room.
if [ "${Q7_PARTY_NETNS:-}" != inside ]; then
    command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 ||
        { echo "SKIP: unshare or ip is not installed"; exit 0; }
    unshare -rn true 2>/dev/null || { echo "SKIP: no network namespaces for this user here"; exit 0; }
    exec env Q7_PARTY_NETNS=inside unshare -rn bash "$0" "$@"
fi
ip link set lo up && ip addr add 10.39.0.1/32 dev lo || { echo "SKIP: cannot set up the namespace"; exit 0; }
source "$(dirname "$0")/party_lib.bash" "$@"

# reach HOST PORT: "ws" when a WebSocket to HOST:PORT/party is taken, "page" when GET / is
# answered at all, "refused" otherwise; one line each.
reach() {
    timeout 30 "$party_python" - "$1" "$2" <<'PY'
import asyncio, sys, urllib.request, urllib.error
import websockets
host, port = sys.argv[1], int(sys.argv[2])
async def ws():
    try:
        async with websockets.connect(f"ws://{host}:{port}/party", open_timeout=5) as w:
            await w.send("watch")
            return "ws"
    except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError):
        return "refused"
print(asyncio.run(ws()))
try:
    urllib.request.urlopen(f"http://{host}:{port}/", timeout=5)
    print("page")
except urllib.error.HTTPError:
    print("page")
except OSError:
    print("refused")
PY
}

host_party a b
[ "$(reach 10.39.0.1 "$port" | tr '\n' ' ')" = "refused refused " ] ||
    fail "the other address was served without --party-address"
[ "$(reach 127.0.0.1 "$port" | tr '\n' ' ')" = "ws page " ] || fail "the loopback was not served"
grep -q "only this machine can join" "$work/screen" || fail "no line that only this machine can join"
kill -TERM "$(cat "$work/pid")"
wait_file "$work/rc" 10 || fail "SIGTERM did not end the party at its start"

host_party --party-address 0.0.0.0 a b
grep -q "the party is at http://10.39.0.1:$port/?party" "$work/screen" || fail "no address for the network"
grep -q "unencrypted" "$work/screen" || fail "no word that the network can join, unencrypted"
grep -q "█" "$work/screen" || fail "no QR code below the lines"
[ "$(reach 10.39.0.1 "$port" | tr '\n' ' ')" = "ws page " ] ||
    fail "the other address was not served with --party-address 0.0.0.0"
kill -TERM "$(cat "$work/pid")"
wait_file "$work/rc" 10 || fail "SIGTERM did not end the party at its start"
echo "PASS"
