# Helpers for the runs of q7 --window in an X server of their own, sourced by
# tests/scripts/window_*.sh with the build folder and the X tools the script uses:
#   source xvfb_lib.bash BUILD_DIR TOOL...
# A private Xvfb (no window manager) is started and $DISPLAY set; it, the game ($game_pid) and
# $work go at the end. A missing tool skips the script (exit 0).

set -u
source "$(dirname "${BASH_SOURCE[0]}")/process_lib.bash"
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
shift
for tool in Xvfb "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/err" ] && { echo "--- q7's standard error:"; cat "$work/err"; }
    exit 1
}
export SDL_AUDIODRIVER=dummy
# Under the leak checker: the desktop bus library SDL loads keeps a buffer it never frees.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A display of our own: Xvfb picks a free number and tells it, then a newline. The number is
# taken once its newline is there, and the display once a client connects to it; a server that
# does neither is replaced by a fresh one. -noreset: a server resets when its last client
# leaves (a game ending), refusing connections meanwhile, and the next game would meet that.
start_xvfb() {
    local attempt
    for attempt in 1 2 3 4 5; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
            3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 200); do
            [ "$(tail -c 1 "$work/display" | od -An -c | tr -d ' ')" = '\n' ] && break
            sleep 0.1
        done
        if grep -qx '[0-9]\+' "$work/display"; then
            export DISPLAY=:$(head -1 "$work/display")
            for _ in $(seq 100); do
                xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
                sleep 0.1
            done
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    fail "Xvfb did not start in 5 tries: $(cat "$work/xvfb.log")"
}

# The game's window, by its title and its process, into $window. A search that meets a window
# going away (the last game's) ends in an X error: it is tried again.
find_window() {
    local i
    window=
    for ((i = 0; i < 40; i++)); do
        window=$(timeout 5 xdotool search --sync --pid "$game_pid" --name '^Q7$' 2>/dev/null |
            head -1)
        [ -n "$window" ] && return 0
        running "$game_pid" || fail "q7 ended before its window was seen"
        sleep 0.5
    done
    fail "no window called Q7"
}

key() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}

# shows WANT.png X Y WHAT: polls screenshots of the window until the picture stands at X,Y
# in it, black everywhere else (up to 30 s: the title plays).
shows() {
    local want=$1 x=$2 y=$3 what=$4 size differs
    for _ in $(seq 150); do
        if xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$work/shot.png" 2>/dev/null; then
            size=$(convert "$work/shot.png" -format '%wx%h' info:)
            convert -size "$size" xc:black "$want" -geometry "+$x+$y" -composite "$work/want.png"
            differs=$(compare -metric AE "$work/shot.png" "$work/want.png" null: 2>&1)
            [ "$differs" = 0 ] && return 0
        fi
        running "$game_pid" || fail "q7 ended while waiting for $what"
        sleep 0.2
    done
    cp "$work/shot.png" "/tmp/q7-window-$what.png" 2>/dev/null
    fail "the window never showed $what ($differs dots differ; last screenshot /tmp/q7-window-$what.png)"
}

# ended [SECONDS]: true once the game has ended, within SECONDS (10); its exit status in $status.
ended() {
    local i
    for ((i = 0; i < ${1:-10} * 10; i++)); do
        running "$game_pid" || break
        sleep 0.1
    done
    running "$game_pid" && return 1
    wait "$game_pid"
    status=$?
    game_pid=
}
