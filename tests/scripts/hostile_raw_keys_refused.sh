#!/usr/bin/env bash
# A terminal that will not take raw keys: one line, status 2, the terminal left as it was.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" raw_keys_refused
