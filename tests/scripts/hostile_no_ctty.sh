#!/usr/bin/env bash
# q7 with no controlling terminal (setsid), stopped and continued: it gives the terminal back
# on the stop and takes it again on the continue.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" no_controlling_terminal
