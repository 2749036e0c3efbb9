#!/usr/bin/env bash
# The screen a game in a window leaves goes to the terminal it was started from in the
# locale's codeset and in the colours of its TERM, as a game played in the terminal leaves it.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" window_last_screen
