#!/usr/bin/env bash
# The page for those who play by ear, in headless Chromium: its accessibility tree after a round
# (the live region, the canvas's name, the text copy of the screen) and the Speak switch, against
# a stand-in for the browser's voice.
source "$(dirname "$0")/web_lib.bash" "$@"
need python3
if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
    echo "SKIP: chromium is not installed"
    exit 0
fi
[ -x "$build/q7-sim" ] || { echo "SKIP: q7-sim is not built"; exit 0; }
web_build
python3 "$source_root/tests/web/speech_test.py" "$page" "$build" "$work"
