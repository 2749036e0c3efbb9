#!/usr/bin/env bash
# A terminal that stops reading its output (a stalled connection): SIGTERM still ends q7 at
# once, the terminal's settings put back and the normal screen asked back once it reads again.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" stalled
