#!/usr/bin/env bash
# q7 --window --lang en in a private Xvfb: the window is taller by a strip of three rows of
# the PC's font, which holds the English of what the game said; the PC's 640x400 dots above it
# are q7-sim's picture of the same prompt, dot for dot. F12 shows the key to the screen in the
# screen's place (the legend's English in yellow) and F12 again brings the screen back as it
# was; Esc Enter ends the game as ever.
source "$(dirname "$0")/xvfb_lib.bash" "$@" xdotool xwd convert compare
start_xvfb

"$build/q7-sim" --png "$work/sim-prompt" </dev/null >/dev/null
prompt=$(ls "$work"/sim-prompt/*.png | tail -1)

(cd "$work" && exec "$build/q7" --window --lang en </dev/null >"$work/out" 2>"$work/err") &
game_pid=$!
find_window

shot() { xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$work/shot.png" 2>/dev/null; }
# The dots of the PC's screen, the top 640x400 of the window, against WANT.png: 0 when equal.
screen_differs() {
    convert "$work/shot.png" -crop 640x400+0+0 +repage "$work/top.png" &&
        compare -metric AE "$work/top.png" "$1" null: 2>&1
}
# How many dots of COLOUR stand in the region W x H + X + Y.
dots_of() {
    convert "$work/shot.png" -crop "$2" +repage -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:round(mean*w*h)]' info:
}
# until CONDITION...: polls fresh screenshots until the condition holds (30 s: the title plays).
until_shot() {
    for _ in $(seq 150); do
        shot && "$@" && return 0
        running "$game_pid" || fail "q7 ended"
        sleep 0.2
    done
    return 1
}
prompt_shown() { [ "$(screen_differs "$prompt")" = 0 ]; }
english_below() { [ "$(dots_of white 640x48+0+400)" -gt 100 ]; }
key_shown() { [ "$(dots_of yellow 640x400+0+0)" -gt 300 ] && [ "$(screen_differs "$prompt")" != 0 ]; }

until_shot prompt_shown ||
    fail "the PC's screen is not q7-sim's prompt ($(screen_differs "$prompt") dots differ)"
[ "$(convert "$work/shot.png" -format '%wx%h' info:)" = 640x448 ] ||
    fail "the window is $(convert "$work/shot.png" -format '%wx%h' info:), want 640x448"
until_shot english_below || fail "no English in the strip below the screen"
cp "$work/shot.png" "$work/before-key.png"
key F12
until_shot key_shown || fail "F12 did not show the key to the screen"
key F12
until_shot prompt_shown || fail "F12 again did not bring the screen back"
compare -metric AE "$work/shot.png" "$work/before-key.png" null: 2>/dev/null ||
    fail "the window after the key is not the window before it (the game heard F12?)"
key Escape
sleep 0.3
key Return
ended || fail "Esc Enter did not end the game"
[ "$status" = 1 ] || fail "status $status, want 1"
[ ! -s "$work/err" ] || fail "q7 wrote to standard error: $(cat "$work/err")"
echo "PASS"
