# Helpers for the party's scripted runs: a host in tmux (terminal_lib.bash) and WebSocket
# devices from tests/party on 127.0.0.1. Skips without Debian's python3-websockets.
source "$(dirname "${BASH_SOURCE[0]}")/terminal_lib.bash" "$@"
# Debian's own Python, where python3-websockets is installed.
party_python=/usr/bin/python3
if ! "$party_python" -c 'import websockets' 2>/dev/null; then
    echo "SKIP: python3-websockets is not installed"
    exit 0
fi
party_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/../party" && pwd)
export SDL_AUDIODRIVER=dummy

# host_party ARGS...: q7 --party ARGS in a fresh 100x30 pane; sets $port and $code from what it
# prints, and leaves it waiting for Enter.
host_party() {
    shell 100 30
    run_q7 --party "$@"
    wait_for "press Enter to begin" 10 || fail "the party did not start"
    capture
    port=$(sed -n 's|.*the party is at http://[0-9.]*:\([0-9]*\)/.*|\1|p' "$work/screen" | head -1)
    code=$(sed -n 's/.*room code \([0-9]*\).*/\1/p' "$work/screen")
    [ -n "$port" ] && [ -n "$code" ] || fail "no address or room code shown"
}

# party_py SCRIPT ARGS...: one of tests/party's devices, in time.
party_py() {
    local script=$1
    shift
    PYTHONPATH=$party_tests timeout 150 "$party_python" "$party_tests/$script" "$@"
}
