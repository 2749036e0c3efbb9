#!/usr/bin/env bash
# A terminal that stops reading its output (a stalled connection): SIGTERM still ends q7 at
# once, the terminal's settings put back and the normal screen asked back once it reads again;
# one left in non-blocking mode by another program gets every frame whole all the same; and a
# start-up stalled on a terminfo entry that never answers is ended by any end signal at once,
# with nothing left behind.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
cases=$(dirname "$0")/pty_cases.py
build=${1:?usage: $0 BUILD_DIR}
python3 "$cases" "$build" stalled && python3 "$cases" "$build" non_blocking &&
    exec python3 "$cases" "$build" start_ended
