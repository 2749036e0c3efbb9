#!/usr/bin/env bash
# q7's options as a shell sees them: --help and --version on standard output with status 0,
# a bad option named on standard error with status 2, "--" handing the rest to the game.
build=$1
q7=$build/q7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$q7" --help >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" = 0 ] || fail "--help: status $status"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"
grep -q '^usage: q7 ' "$work/out" || fail "--help: no usage line"
grep -q -- '--window' "$work/out" || fail "--help does not list --window"

"$q7" --version >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" = 0 ] || fail "--version: status $status"
grep -qE '^q7 [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "--version printed: $(cat "$work/out")"

"$q7" --no-such-option >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" = 2 ] || fail "a bad option: status $status"
[ "$(wc -l <"$work/err")" = 1 ] || fail "a bad option: want one line, got: $(cat "$work/err")"
grep -q -- '--no-such-option' "$work/err" || fail "the bad option is not named"
[ ! -s "$work/out" ] || fail "a bad option wrote to standard output"

# After "--" an option's name is a player's: the game starts (and here, without a terminal or
# a display, says it needs a terminal).
env -u DISPLAY -u WAYLAND_DISPLAY "$q7" -- --help >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" = 2 ] || fail "-- --help: status $status"
grep -q 'terminal' "$work/err" || fail "-- --help: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "-- --help printed the help"
# A window asked for where none can open, or only one nobody sees: said in one line, status 2,
# at once.
# what | the environment | the line
windowless=(
    "no display|-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11|q7: cannot open a window: "
    "a display that is not there|-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987|q7: cannot open a window: the display cannot be reached (DISPLAY=:987)"
    "a driver that shows nothing|-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=evdev|q7: cannot open a window: the video driver evdev shows no window"
)
for entry in "${windowless[@]}"; do
    IFS='|' read -r what environment line <<<"$entry"
    # shellcheck disable=SC2086
    env $environment SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work" timeout 20 "$q7" --window \
        >"$work/out" 2>"$work/err" </dev/null
    status=$?
    [ "$status" = 2 ] || fail "--window, $what: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "--window, $what: $(cat "$work/err")"
    [[ $(cat "$work/err") = "$line"* ]] || fail "--window, $what: $(cat "$work/err")"
done
echo "PASS"
