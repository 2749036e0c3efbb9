#!/usr/bin/env bash
# Megabytes of keys at the number prompt, on a pty of q7's own: the memory stays bounded and
# the game takes typed keys again seconds after the flood stops.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" flood
