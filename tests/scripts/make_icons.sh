#!/usr/bin/env bash
# scripts/make_icons draws the desktop icon from the game as it is today: PNG files of 48, 128,
# 192, 256 and 512 dots square, showing the ring (white) with the ball on it (red), and a
# maskable one of 512 whose ring stays inside the circle a launcher's shape keeps. The icons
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
for size in 48 128 192 256 512 maskable-512; do
    for png in "$work/icons/q7-$size.png" "$source_dir/desktop/icons/q7-$size.png"; do
        want=${size#maskable-}
        [ "$(identify -format '%m %wx%h' "$png" 2>&1)" = "PNG ${want}x$want" ] ||
            fail "$png: $(identify -format '%m %wx%h' "$png" 2>&1), want PNG ${want}x$want"
    done
done
# The maskable icon keeps the ring inside the circle every launcher's shape leaves whole: all
# black outside four fifths of its width, the ring's white within.
outside=$(convert "$work/icons/q7-maskable-512.png" \( +clone -fill white -colorize 100 -fill black \
    -draw 'circle 256,256 256,52' \) -compose Multiply -composite -format '%[fx:maxima]' info: 2>&1)
[ "$outside" = 0 ] || fail "the maskable icon draws outside its safe circle ($outside)"
# At full size the dots are the screen's own: pure white and pure red among them.
colours=$(convert "$work/icons/q7-256.png" -format %c histogram:info:- 2>&1)
grep -qiE '#FFFFFF' <<<"$colours" || fail "the 256-dot icon shows no white ring: $colours"
grep -qiE '#FF0000' <<<"$colours" || fail "the 256-dot icon shows no red ball: $colours"
echo "PASS"
