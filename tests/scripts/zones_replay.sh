#!/usr/bin/env bash
# Games recorded in one time zone and replayed in another: each game wins its way to the first
# goal while its zone's clocks change (summer time begins, summer time ends) or from a start
# before the zones of whole hours (local mean time, an offset with seconds). Replayed by q7-sim
# under another TZ, every screen and the proof file come out the same, and q7-proof --replay
# finds the genuine proof reached. The same recording without its zone's name (as recordings
# were once written: the offset at the start alone) replays at that fixed offset, and for a
# change of summer time that is another proof: the zone is what makes the replay exact.
#
#   tests/scripts/zones_replay.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
sim=$build/q7-sim
proof=$build/q7-proof

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -e /usr/share/zoneinfo/America/New_York ] && [ -e /usr/share/zoneinfo/Asia/Tokyo ] ||
    { echo "SKIP: the time zones' rules are not installed (Debian: tzdata)"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The keys of four rounds, each all in on 7 with the wait before SPACE that hits it.
game() {
    echo "wait 6000"
    for w in "$@"; do
        printf '%s\n' "type 7" "key ENTER" "wait 300" "key ." "wait 300" "key SPACE" "wait $w" \
            "key SPACE" "wait 40000" "key ENTER" "wait 2000"
    done
}

# name | zone played in | clock at the start | the waits that hit | the proof's time
cases=(
    "spring|America/New_York|2024-03-10 01:59:00|308 506 198 484|2024/03/10 03:01:23"
    "autumn|America/New_York|2024-11-03 01:59:00|463 573 419 551|2024/11/03 01:01:23"
    "mean time|America/New_York|1880-01-01 00:00:00|177 463 573 441|1880/01/01 00:02:24"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name zone clock waits when <<<"$entry"
    dir=$work/${name// /_}
    mkdir -p "$dir/played" "$dir/replayed" "$dir/fixed"
    # shellcheck disable=SC2086
    game $waits >"$dir/keys.txt"
    # Every screen the game showed is in the animation, every tone and result in the trace.
    (cd "$dir/played" && TZ=$zone "$sim" --clock "$clock" --script ../keys.txt --trace \
        --apng ../played.png --record ../game.q7rec >../played.out) || [ $? -eq 3 ] ||
        fail "$name: q7-sim failed"
    [ -f "$dir/played/8m_clear.txt" ] || fail "$name: the game reached no goal"
    stamp=$(iconv -f SHIFT_JIS -t UTF-8 <"$dir/played/8m_clear.txt" | head -1 | tr -d '\r ')
    [ "$stamp" = "${when// /}" ] || fail "$name: the proof says $stamp, not $when"
    grep -q "^clock $clock [-+][0-9]* $zone\$" "$dir/game.q7rec" ||
        fail "$name: the clock line names no zone: $(sed -n 2p "$dir/game.q7rec")"

    # Replayed in another zone: the same screens, the same file.
    (cd "$dir/replayed" && TZ=Asia/Tokyo "$sim" --script ../game.q7rec --trace \
        --apng ../replayed.png >../replayed.out 2>../err) || [ $? -eq 3 ] ||
        fail "$name: the replay failed: $(cat "$dir/err")"
    [ ! -s "$dir/err" ] || fail "$name: the replay said: $(cat "$dir/err")"
    cmp -s "$dir/played.out" "$dir/replayed.out" || fail "$name: the replay sounds or ends otherwise"
    cmp -s "$dir/played.png" "$dir/replayed.png" || fail "$name: the replay shows other screens"
    cmp -s "$dir/played/8m_clear.txt" "$dir/replayed/8m_clear.txt" ||
        fail "$name: the replay writes another proof"
    verdict=$(cd "$dir" && TZ=Europe/London "$proof" --replay game.q7rec played/8m_clear.txt) ||
        fail "$name: q7-proof --replay: $verdict"
    [[ $verdict = "played/8m_clear.txt: reached by play in game.q7rec at "* ]] ||
        fail "$name: q7-proof --replay says: $verdict"

    # Without the zone's name: read at the offset of the start throughout.
    sed '2s/ [^ ]*$//' "$dir/game.q7rec" >"$dir/fixed.q7rec"
    (cd "$dir/fixed" && TZ=Asia/Tokyo "$sim" --script ../fixed.q7rec >/dev/null) || [ $? -eq 3 ] ||
        fail "$name: the recording without its zone is not played"
    case $name in
    spring | autumn)
        ! cmp -s "$dir/played/8m_clear.txt" "$dir/fixed/8m_clear.txt" ||
            fail "$name: a fixed offset reads the change of summer time too (the case tests nothing)" ;;
    *)
        cmp -s "$dir/played/8m_clear.txt" "$dir/fixed/8m_clear.txt" ||
            fail "$name: the offset with seconds alone replays to another proof" ;;
    esac
done

# A zone this machine does not know: said on one line, and read at the recorded offset.
sed '2s/ [^ ]*$/ Nowhere\/Atlantis/' "$work/spring/game.q7rec" >"$work/unknown.q7rec"
mkdir "$work/unknown"
(cd "$work/unknown" && "$sim" --script ../unknown.q7rec >/dev/null 2>../unknown.err) || [ $? -eq 3 ] ||
    fail "a recording of an unknown zone is not played"
grep -q "the time zone Nowhere/Atlantis is not known here" "$work/unknown.err" ||
    fail "an unknown zone is not said: $(cat "$work/unknown.err")"
cmp -s "$work/unknown/8m_clear.txt" "$work/spring/fixed/8m_clear.txt" ||
    fail "an unknown zone is not read at the recorded offset"
echo "PASS"
