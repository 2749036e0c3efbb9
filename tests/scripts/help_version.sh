#!/usr/bin/env bash
# Every program of the build answers --help (its usage on standard output, status 0, nothing on
# standard error) and --version (its name and the project's version), with no terminal, no
# display and no sound device: the first thing a newcomer types is never taken for a file, a
# number of seconds or an unknown option.
#
#   tests/scripts/help_version.sh BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

version=$(sed -nE 's/^project\(q7 VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

programs=(q7 q7-sim q7-proof q7-soak q7-make-corpus q7-random-play sim-bench sound-bench
    terminal-bench window-bench)
for program in "${programs[@]}"; do
    [ -x "$build/$program" ] || fail "$program is not built"
    for option in --help --version; do
        status=0
        (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
            timeout 20 "$build/$program" "$option" </dev/null >"$work/out" 2>"$work/err") ||
            status=$?
        [ "$status" -eq 0 ] || fail "$program $option: status $status: $(head -3 "$work/err")"
        [ ! -s "$work/err" ] || fail "$program $option wrote on standard error: $(head -3 "$work/err")"
        if [ "$option" = --help ]; then
            head -1 "$work/out" | grep -q "^usage: $program " ||
                fail "$program --help does not begin with its usage: $(head -1 "$work/out")"
        else
            [ "$(cat "$work/out")" = "$program $version" ] ||
                fail "$program --version says: $(cat "$work/out")"
        fi
        [ -z "$(ls -A "$work" | grep -v '^out$\|^err$')" ] ||
            fail "$program $option left files: $(ls -A "$work")"
    done
done

# After --, a proof file may be called --help.
printf 'not a proof\r\n' >"$work/--help"
status=0
(cd "$work" && "$build/q7-proof" -- --help >"$work/out" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "q7-proof -- --help: status $status"
grep -q '^--help: NOT genuine' "$work/out" || fail "q7-proof -- --help says: $(cat "$work/out")"
echo "PASS"
