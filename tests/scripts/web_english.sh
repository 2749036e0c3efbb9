#!/usr/bin/env bash
# The page in English, in headless Chromium: the Language switch, the subtitles under the
# screen, the live region's English (lang="en"), the key to the screen and the English voice.
source "$(dirname "$0")/web_lib.bash" "$@"
need python3
if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
    echo "SKIP: chromium is not installed"
    exit 0
fi
[ -x "$build/q7-sim" ] || { echo "SKIP: q7-sim is not built"; exit 0; }
web_build
timeout 240 python3 "$source_root/tests/web/english_test.py" "$page" "$build" "$work"
