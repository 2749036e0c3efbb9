#!/usr/bin/env bash
# q7 --window --party open to the network shows the QR code of its address in the window's
# margin once the window has room beside the PC's screen, light all round and with dark modules
# in it, and never over the screen. In a network namespace of the test's own (unshare), whose
# loopback holds the address 10.39.0.1, so that nothing is served on the machine's network.
if [ "${Q7_PARTY_NETNS:-}" != inside ]; then
    command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 ||
        { echo "SKIP: unshare or ip is not installed"; exit 0; }
    unshare -rn true 2>/dev/null || { echo "SKIP: no network namespaces for this user here"; exit 0; }
    exec env Q7_PARTY_NETNS=inside unshare -rn bash "$0" "$@"
fi
ip link set lo up && ip addr add 10.39.0.1/32 dev lo || { echo "SKIP: cannot set up the namespace"; exit 0; }
source "$(dirname "$0")/xvfb_lib.bash" "$@" xdotool xwd convert
start_xvfb

(cd "$work" && exec "$build/q7" --window --party --party-address 0.0.0.0 a b </dev/null \
    >"$work/out" 2>"$work/err") &
game_pid=$!
find_window
grep -q "http://10.39.0.1:" "$work/out" || fail "no address for the network: $(cat "$work/out")"
xdotool windowmove "$window" 0 0 windowsize "$window" 1000 760
# pixel X Y: the brightness of the window's dot there, 0 to 255.
pixel() { convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.intensity+0.5)]" info:; }
for _ in $(seq 100); do
    xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$work/shot.png" 2>/dev/null &&
        [ "$(convert "$work/shot.png" -format '%wx%h' info:)" = 1000x760 ] &&
        [ "$(pixel 999 759)" = 255 ] && break
    running "$game_pid" || fail "q7 ended"
    sleep 0.2
done
[ "$(pixel 999 759)" = 255 ] || fail "no light margin of a code at the window's corner"
# Dark modules in the code's square, none in the screen's black beside it.
dark=$(convert "$work/shot.png" -crop 300x300+700+460 -threshold 50% -format '%[fx:mean]' info:)
awk -v m="$dark" 'BEGIN { exit !(m > 0.2 && m < 0.9) }' || fail "the code's corner holds no modules ($dark light)"
[ "$(pixel 660 100)" = 0 ] || fail "the code stands over the screen's side"
kill "$game_pid"
echo "PASS"
