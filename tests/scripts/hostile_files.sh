#!/usr/bin/env bash
# Hostile paths and files against every program that writes or reads one: what stands where a
# file is to be written (a device, a FIFO, a folder, a link to each, a read-only folder, a full
# disk) is left as it was, with one line and status 2; what is read where a script or a
# recording is expected (the same, a line too long, control bytes) is refused with one line,
# status 2 and no byte that could steer a terminal; a proof the disk refuses (ulimit -f 0) is
# said on the screen as q7 says it, with nothing left behind.
#
#   tests/scripts/hostile_files.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
sim=$build/q7-sim
proof=$build/q7-proof
q7=$build/q7
round=$source_dir/tests/web/sims/solo_round.txt

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
    # The read-only folders writable again, so that a user who is not root can remove them.
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A small filesystem of its own, where this machine lets the test mount one (as root).
small_disk() {
    mkdir -p "$1"
    mount -t tmpfs -o size=64k tmpfs "$1" 2>/dev/null || return 1
    mounts+=("$1")
}

# What a folder holds, for a look before and after: each entry's kind, name, size and bytes.
contents() {
    (cd "$1" && find . -mindepth 1 -printf '%y %p %s %l\n' | sort &&
        find . -mindepth 1 -type f -exec md5sum {} + | sort)
}

# make KIND: puts it at ./out in the current folder (with what it points to beside it). False
# where this machine does not let the test make it.
make_at_out() {
    case $1 in
    device) mknod out c 1 7 2>/dev/null ;;
    fifo) mkfifo out ;;
    folder) mkdir out ;;
    link-device) mknod target c 1 7 2>/dev/null && ln -s target out ;;
    link-fifo) mkfifo target && ln -s target out ;;
    link-folder) mkdir target && ln -s target out ;;
    link-nothing) ln -s target out ;;
    old-file) echo "an older file" >out ;;
    esac
}

# ---- Files written: q7-sim's sound, animation, recording and pictures ---------------------------
# (The round's game ends by itself, with the game's own status 1.)
# kind | what is refused | the message's end
write_cases=(
    "device|refused|is a device"
    "fifo|refused|is a FIFO"
    "folder|refused|is a folder"
    "link-device|refused|is a link to a device"
    "link-fifo|refused|is a link to a FIFO"
    "link-folder|refused|is a link to a folder"
    "link-nothing|refused|is a link to nothing"
    "old-file|written|"
)
# option | the message's start
outputs=(
    "--wav|cannot write the WAV file out"
    "--apng|cannot write the animation out"
    "--record|cannot make the recording out"
)
for output in "${outputs[@]}"; do
    IFS='|' read -r option message <<<"$output"
    for entry in "${write_cases[@]}"; do
        IFS='|' read -r kind outcome why <<<"$entry"
        dir=$work/write${option}-$kind
        mkdir -p "$dir"
        (cd "$dir" && make_at_out "$kind") || { echo "skipped $option $kind: cannot be made here"; continue; }
        before=$(contents "$dir")
        status=0
        (cd "$dir" && timeout 20 "$sim" "$option" out --script "$round" >/dev/null 2>../err) ||
            status=$?
        if [ "$outcome" = refused ]; then
            [ "$status" -eq 2 ] || fail "$option onto $kind: status $status"
            [ "$(cat "$work/err")" = "q7-sim: $message: $why" ] ||
                fail "$option onto $kind says: $(cat "$work/err")"
            [ "$(contents "$dir")" = "$before" ] || fail "$option onto $kind changed the folder"
        else
            [ "$status" -eq 1 ] || fail "$option onto $kind: status $status: $(cat "$work/err")"
            [ "$(ls -A "$dir")" = out ] || fail "$option onto $kind left: $(ls -A "$dir")"
            ! echo "an older file" | cmp -s - "$dir/out" || fail "$option onto $kind wrote nothing"
        fi
    done
done

# q7 --record, from a terminal of its own: refused before the game starts, the folder as it was.
for entry in "${write_cases[@]}"; do
    IFS='|' read -r kind outcome why <<<"$entry"
    [ "$outcome" = refused ] || continue
    dir=$work/q7-record-$kind
    mkdir -p "$dir"
    (cd "$dir" && make_at_out "$kind") || continue
    before=$(contents "$dir")
    status=0
    (cd "$dir" && timeout 20 script -qec "'$q7' --record out" /dev/null </dev/null >"$work/out") ||
        status=$?
    said=$(tr -d '\r' <"$work/out")
    [ "$status" -eq 2 ] || fail "q7 --record onto $kind: status $status: $said"
    [ "$said" = "q7: cannot make the recording out: $why" ] || fail "q7 --record onto $kind says: $said"
    [ "$(contents "$dir")" = "$before" ] || fail "q7 --record onto $kind changed the folder"
done
# And past a file size limit (ulimit -f 0): the write's own SIGXFSZ ends nothing, the recording
# is refused in one line and no temporary file stays.
dir=$work/q7-record-limited
mkdir -p "$dir"
status=0
(cd "$dir" && timeout 20 script -qec "ulimit -f 0; exec '$q7' --record out" /dev/null \
    </dev/null >"$work/out") || status=$?
said=$(tr -d '\r' <"$work/out")
[ "$status" -eq 2 ] || fail "q7 --record past the size limit: status $status: $said"
[ "$said" = "q7: cannot make the recording out: File too large" ] ||
    fail "q7 --record past the size limit says: $said"
[ -z "$(ls -A "$dir")" ] || fail "q7 --record past the size limit left: $(ls -A "$dir")"

# A read-only folder and a full disk: the older file stays whole, nothing is left beside it.
for option in --wav --apng --record; do
    for place in read-only full; do
        dir=$work/$place${option}
        if [ "$place" = full ]; then
            small_disk "$dir" || { echo "skipped $option on a full disk: cannot mount one here"; continue; }
            echo "an older file" >"$dir/out"
            head -c 200000 /dev/zero >"$dir/filler" 2>/dev/null || true
            reason="No space left on device"
        else
            mkdir -p "$dir"
            echo "an older file" >"$dir/out"
            if [ "$(id -u)" -eq 0 ]; then
                small_disk "$dir.ro" || { echo "skipped $option in a read-only folder"; continue; }
                cp -a "$dir/out" "$dir.ro/" && mount -o remount,ro "$dir.ro" && dir=$dir.ro
                reason="Read-only file system"
            else
                chmod 555 "$dir"
                reason="Permission denied"
            fi
        fi
        before=$(contents "$dir")
        status=0
        (cd "$dir" && "$sim" "$option" out --script "$round" >/dev/null 2>"$work/err") || status=$?
        [ "$status" -eq 2 ] || fail "$option $place: status $status"
        message=$(printf '%s\n' "${outputs[@]}" | grep "^$option|" | cut -d'|' -f2)
        [ "$(cat "$work/err")" = "q7-sim: $message: $reason" ] ||
            fail "$option $place says: $(cat "$work/err")"
        [ "$(contents "$dir")" = "$before" ] || fail "$option $place changed the folder"
    done
done

# An end signal while the sound and the animation are written as the run goes: the older files
# stay as they were and their temporary files go, whenever the signal comes.
long_play=$work/long_play.txt
"$build/q7-random-play" --lasting --players 8 --rounds 3000 >"$long_play" 2>/dev/null
dir=$work/signalled
mkdir -p "$dir"
echo "an older sound" >"$dir/sound.wav"
echo "an older animation" >"$dir/run.png"
before=$(contents "$dir")
(cd "$dir" && exec timeout 60 "$sim" --wav sound.wav --apng run.png --script "$long_play" >/dev/null) &
running=$!
for _ in $(seq 100); do
    [ "$(ls -A "$dir" | wc -l)" -ge 4 ] && break
    sleep 0.1
done
[ "$(ls -A "$dir" | wc -l)" -ge 4 ] || fail "q7-sim --wav --apng made no temporary files: $(ls -A "$dir")"
kill -TERM "$running" 2>/dev/null || true
status=0
wait "$running" || status=$?
[ "$status" -eq 143 ] || fail "q7-sim ended by SIGTERM while writing: status $status"
[ "$(contents "$dir")" = "$before" ] || fail "q7-sim ended while writing left: $(ls -A "$dir")"

# --png: the folder is a file of another kind.
for kind in device fifo old-file link-fifo; do
    dir=$work/png-$kind
    mkdir -p "$dir"
    (cd "$dir" && make_at_out "$kind") || continue
    before=$(contents "$dir")
    status=0
    (cd "$dir" && timeout 20 "$sim" --png out --script "$round" >/dev/null 2>../err) || status=$?
    [ "$status" -eq 2 ] || fail "--png onto $kind: status $status"
    [ "$(cat "$work/err")" = "q7-sim: cannot make the picture folder out" ] ||
        fail "--png onto $kind says: $(cat "$work/err")"
    [ "$(contents "$dir")" = "$before" ] || fail "--png onto $kind changed the folder"
done
# A run refused after its picture folder was made (the script sets the clock given too): the
# folders it made go, the one that stood before stays.
mkdir -p "$work/png-refused/stood"
printf 'clock 2000-01-01 00:00:00\nkey ENTER\n' >"$work/png-refused.txt"
before=$(contents "$work/png-refused")
status=0
(cd "$work/png-refused" && timeout 20 "$sim" --clock '2000-01-01 00:00:00' \
    --png stood/made/deeper --script ../png-refused.txt >/dev/null 2>"$work/err") || status=$?
[ "$status" -eq 2 ] || fail "--png of a refused run: status $status: $(cat "$work/err")"
[ "$(contents "$work/png-refused")" = "$before" ] ||
    fail "--png of a refused run left: $(cd "$work/png-refused" && find . -mindepth 1)"

# ---- Standard output that goes nowhere ---------------------------------------------------------
# Every program that prints checks its output at its end: one line, status 4, never the status
# of output written.
if [ -w /dev/full ]; then
    "$sim" --record "$work/full.q7rec" --script "$round" >/dev/null 2>&1 || [ $? -eq 1 ] ||
        fail "no recording for the full-output cases"
    # program | how it is run
    full_cases=(
        "q7-sim|$sim --script $round"
        "q7-proof|$proof $source_dir/tests/web/sims/solo_round.txt"
        "q7-proof|$proof --replay $work/full.q7rec $round"
        "q7|$q7 --help"
        "q7|$q7 --version"
    )
    for entry in "${full_cases[@]}"; do
        IFS='|' read -r program command <<<"$entry"
        status=0
        (cd "$work" && timeout 20 $command >/dev/full 2>"$work/err") || status=$?
        [ "$status" -eq 4 ] || fail "$command onto a full disk: status $status: $(cat "$work/err")"
        # (With the reason where the last write gave it; one made earlier leaves none.)
        [[ "$(cat "$work/err")" =~ ^"$program: cannot write standard output"(": No space left on device")?$ ]] ||
            fail "$command onto a full disk says: $(cat "$work/err")"
    done
fi

# ---- Files read: q7-sim's script, q7-proof's and q7's recording ----------------------------------
recording=$work/good.q7rec
(cd "$work" && "$sim" --record "$recording" --script "$round" >/dev/null) || [ $? -eq 1 ] ||
    fail "no recording to start from"
head -3 "$recording" >"$work/head.q7rec"
{ cat "$work/head.q7rec"; printf 'type %s\n' "$(head -c 5000 /dev/zero | tr '\0' 7)"; } >"$work/long.q7rec"
{ cat "$work/head.q7rec"; printf 'key \033]0;pwned\007\033[2J\n'; } >"$work/control.q7rec"
{ cat "$work/head.q7rec"; printf '\x9b\xff\x00\x01\n'; } >"$work/binary.q7rec"
# Zones that name a file of their own: a FIFO (which would hang the reader), the terminal (which
# would swallow what is typed), a file outside the zone folder, and the same through a path up
# from the zone folder.
mkfifo "$work/zone-fifo"
for zone in "fifo|:$work/zone-fifo" "tty|:/dev/tty" "passwd|:/etc/passwd" "up|../../../../etc/passwd"; do
    sed "2s|^clock \([^ ]* [^ ]* [^ ]*\).*|clock \1 ${zone#*|}|" "$work/head.q7rec" >"$work/zone-${zone%%|*}.q7rec"
done

# kind | the reason said (after "cannot read the script/recording PATH: "), or the whole line's end
read_cases=(
    "folder|is a folder"
    "fifo|is a FIFO"
    "device|is a device"
    "link-folder|is a folder"
    "link-fifo|is a FIFO"
    "link-device|is a device"
    "long|script line 4: longer than the 4096 bytes a line may hold: type 7777"
    "control|script line 4: unknown key: key \\x1b]0;pwned\\x07\\x1b[2J"
    "binary|script line 4: unknown item: \\x9b\\xff\\x00\\x01"
    "zone-fifo|script line 2: a clock's zone is named as the time-zone database names one"
    "zone-tty|script line 2: a clock's zone is named as the time-zone database names one"
    "zone-passwd|script line 2: a clock's zone is named as the time-zone database names one"
    "zone-up|script line 2: a clock's zone is named as the time-zone database names one"
)
make_input() {
    case $1 in
    folder | fifo | link-folder | link-fifo) make_at_out "$1" ;;
    device) mknod out c 1 5 2>/dev/null ;;
    link-device) mknod target c 1 5 2>/dev/null && ln -s target out ;;
    *) cp "$work/$1.q7rec" out ;;
    esac
}
# program | how it is run on ./out | what it calls the file
readers=(
    "q7-sim|$sim --script out|script"
    "q7-proof|$proof --replay out $work/good.q7rec|recording"
    "q7|script -qec '$q7 --replay out' /dev/null|recording"
)
for reader in "${readers[@]}"; do
    IFS='|' read -r program command noun <<<"$reader"
    for entry in "${read_cases[@]}"; do
        IFS='|' read -r kind why <<<"$entry"
        dir=$work/read-$program-$kind
        mkdir -p "$dir"
        (cd "$dir" && make_input "$kind") || { echo "skipped $program on $kind"; continue; }
        before=$(contents "$dir")
        status=0
        (cd "$dir" && timeout 20 bash -c "$command" </dev/null >"$work/out" 2>"$work/err") ||
            status=$?
        said=$(cat "$work/err" "$work/out" | tr -d '\r')
        [ "$status" -eq 2 ] || fail "$program on $kind: status $status: $said"
        case $kind in
        long | control | binary | zone-*) want="$program: out: $why" ;;
        *) want="$program: cannot read the $noun out: $why" ;;
        esac
        [ "$(printf '%s\n' "$said" | grep -c .)" -eq 1 ] || fail "$program on $kind said more: $said"
        [[ $said = "$want"* ]] || fail "$program on $kind says: $said (not $want)"
        ! printf '%s' "$said" | grep -q $'[\x01-\x08\x0b-\x1f\x7f]' ||
            fail "$program on $kind quotes control bytes"
        [ "$(contents "$dir")" = "$before" ] || fail "$program on $kind changed the folder"
    done
done

# A pipe that never ends: refused once it holds more than a script may, with one line and
# status 2, not copied aside until the disk is full.
status=0
yes 'key ENTER' | timeout 20 "$sim" >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "an endless pipe: status $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "q7-sim: standard input holds more than the 64 MiB a script from a pipe may hold: give a longer one as --script FILE" ] ||
    fail "an endless pipe says: $(cat "$work/err")"

# ---- A proof the disk refuses ----------------------------------------------------------------------
# The spring game of tests/scripts/zones_replay.sh wins the first goal; under ulimit -f 0 its
# proof cannot be written: q7-sim says so on the screen as q7 does, goes on, and leaves nothing.
goal=$work/goal.txt
{
    echo "wait 6000"
    for w in 308 506 198 484; do
        printf '%s\n' "type 7" "key ENTER" "wait 300" "key ." "wait 300" "key SPACE" "wait $w" \
            "key SPACE" "wait 40000" "screen" "key ENTER" "wait 2000"
    done
} >"$goal"
mkdir "$work/limited"
# (Its output goes through a pipe: a file would be held to the limit too.)
set +e
(cd "$work/limited" && ulimit -f 0 && TZ=America/New_York exec "$sim" \
    --clock '2024-03-10 01:59:00' --script "$goal" 2>&1) | cat >"$work/limited.out"
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 3 ] || fail "a proof past the size limit: status $status: $(tail -3 "$work/limited.out")"
grep -q "証拠ファイルの作成に失敗" "$work/limited.out" || fail "a proof past the size limit is not said"
[ -z "$(ls -A "$work/limited")" ] || fail "a proof past the size limit left: $(ls -A "$work/limited")"
# q7-proof --replay of that game (recorded, with its proof, without the limit) under the same
# limit: the proof is not reached, and the folder it replays in is gone all the same.
mkdir "$work/limited-tmp"
(cd "$work/limited" && TZ=America/New_York "$sim" --clock '2024-03-10 01:59:00' --script "$goal" \
    --record ../goal.q7rec >/dev/null) || [ $? -eq 3 ] || fail "the goal game is not recorded"
[ -f "$work/limited/8m_clear.txt" ] || fail "the goal game wrote no proof"
set +e
(ulimit -f 0 && TMPDIR=$work/limited-tmp exec "$proof" --replay "$work/goal.q7rec" \
    "$work/limited/8m_clear.txt" 2>&1) | cat >"$work/limited-proof.out"
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 1 ] || fail "q7-proof past the size limit: status $status: $(cat "$work/limited-proof.out")"
[ "$(cat "$work/limited-proof.out")" = "$work/limited/8m_clear.txt: NOT reached by this recording" ] ||
    fail "q7-proof past the size limit says: $(cat "$work/limited-proof.out")"
[ -z "$(ls -A "$work/limited-tmp")" ] || fail "q7-proof left: $(ls -A "$work/limited-tmp")"
rm -f "$work/limited/8m_clear.txt"
# A device node under the proof's name: the game says the same and leaves the node.
mkdir "$work/node" && if mknod "$work/node/8m_clear.txt" c 1 7 2>/dev/null; then
    (cd "$work/node" && TZ=America/New_York "$sim" --clock '2024-03-10 01:59:00' --script "$goal" \
        >"$work/node.out") || [ $? -eq 3 ] || fail "a device under the proof's name stops the game"
    grep -q "証拠ファイルの作成に失敗" "$work/node.out" || fail "a device under the proof's name is written"
    [ -c "$work/node/8m_clear.txt" ] || fail "the device under the proof's name is gone"
    [ "$(ls -A "$work/node")" = 8m_clear.txt ] || fail "left beside the device: $(ls -A "$work/node")"
fi
echo "PASS"
