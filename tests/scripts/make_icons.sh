#!/usr/bin/env bash
# scripts/make_icons draws the desktop icon from the game as it is today: three PNG files of
# 48, 128 and 256 dots square, showing the ring (white) with the ball on it (red). The icons
# kept in the tree are of those sizes too.
#
#   tests/scripts/make_icons.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v convert >/dev/null || {
    echo "SKIP: ImageMagick is not installed"
    exit 0
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

"$source_dir/scripts/make_icons" "$build" "$work/icons" >"$work/out" 2>&1 ||
    fail "scripts/make_icons: $(cat "$work/out")"
for size in 48 128 256; do
    for png in "$work/icons/q7-$size.png" "$source_dir/desktop/icons/q7-$size.png"; do
        [ "$(identify -format '%m %wx%h' "$png" 2>&1)" = "PNG ${size}x$size" ] ||
            fail "$png: $(identify -format '%m %wx%h' "$png" 2>&1), want PNG ${size}x$size"
    done
done
# At full size the dots are the screen's own: pure white and pure red among them.
colours=$(convert "$work/icons/q7-256.png" -format %c histogram:info:- 2>&1)
grep -qiE '#FFFFFF' <<<"$colours" || fail "the 256-dot icon shows no white ring: $colours"
grep -qiE '#FF0000' <<<"$colours" || fail "the 256-dot icon shows no red ball: $colours"
echo "PASS"
