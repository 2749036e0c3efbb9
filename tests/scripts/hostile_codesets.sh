#!/usr/bin/env bash
# Locales of EUC-JP and Shift-JIS get the game in their own bytes both ways, on the screen,
# from the keys and from the command line; another codeset and TERM=dumb are refused with one
# line, the terminal untouched.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
exec python3 "$(dirname "$0")/pty_cases.py" "${1:?usage: $0 BUILD_DIR}" codesets
