#!/usr/bin/env bash
# The page in headless Firefox ESR through Marionette, served from 127.0.0.1: a round at two
# desktop sizes and on a phone with the keypad only, its canvas against q7-sim --png; Tab out
# and back, zoom, a reload with the server gone.
source "$(dirname "$0")/web_lib.bash" "$@"
need python3
if ! command -v firefox-esr >/dev/null 2>&1 && ! command -v firefox >/dev/null 2>&1; then
    echo "SKIP: firefox-esr is not installed"
    exit 0
fi
[ -x "$build/q7-sim" ] || { echo "SKIP: q7-sim is not built"; exit 0; }
web_build
python3 "$source_root/tests/web/firefox_test.py" "$page" "$build" "$work"
