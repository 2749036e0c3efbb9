#!/usr/bin/env bash
# The page in headless Chromium, served from 127.0.0.1 and played from keys: its canvas against
# q7-sim --png, its sound against q7-sim --wav, the query string, the proof files.
source "$(dirname "$0")/web_lib.bash" "$@"
need python3
if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
    echo "SKIP: chromium is not installed"
    exit 0
fi
[ -x "$build/q7-sim" ] && [ -x "$build/q7-proof" ] || { echo "SKIP: q7-sim or q7-proof is not built"; exit 0; }
web_build
python3 "$source_root/tests/web/page_test.py" "$page" "$build" "$work"
