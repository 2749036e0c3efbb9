#!/usr/bin/env bash
# q7 --speak --lang en in tmux: against a stand-in speech service the voice is asked for
# English and given the round's utterances in English, in order, the ball's numbers as they
# are, and its farewell in English; without --lang it is Japanese as ever (speech_terminal.sh).
# Where speech-dispatcher and espeak-ng are installed, a private one reads the English prompt
# and the quit question out into a file.
source "$(dirname "$0")/terminal_lib.bash" "$@"
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit 0
fi
source "$(dirname "$0")/speech_lib.bash"
stop_service() {
    [ -s "$work/sd.pid" ] && kill "$(cat "$work/sd.pid")" 2>/dev/null
}
trap 'stop_standin; stop_service; cleanup' EXIT

start_standin 20
shell 80 28
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/ssip.sock" Enter
run_q7 --speak --lang en
said "Zorvane Which number do you bet on?" 30 || fail "the first prompt was not said in English"
grep -qx "SET SELF LANGUAGE en" "$work/ssip.log" || fail "the language was not set to English"
grep -q "SET SELF LANGUAGE ja" "$work/ssip.log" && fail "the voice was also set to Japanese"
bet_and_spin 1
wait_for "終了＝エスケープ" 30 || fail "no retry prompt"
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
said "Do you really want to quit? YES = RETURN, NO = SPACE?" 10 || fail "the quit question was not said in English"
tm send-keys -t t Enter
expect_ended 1 "spoken in English"
said "The game has ended" 10 || fail "the farewell was not said in English"
said_in_order "Zorvane Which number do you bet on?" "5" "How much do you stake? You have 1,000 yen" \
    "100" "You have 1,000 yen; 100 yen on 5, start" "The result is *" \
    "Do you really want to quit? YES = RETURN, NO = SPACE?" "The game has ended"
grep '^SPEAK ' "$work/ssip.log" | grep -qP '[\x{3040}-\x{30ff}]' &&
    fail "Japanese was said to the English voice: $(grep '^SPEAK ' "$work/ssip.log" | grep -P '[\x{3040}-\x{30ff}]')"
stop_standin

# The real service, where it is installed: espeak-ng's English voice reads into a file.
for tool in speech-dispatcher espeak-ng; do
    command -v "$tool" >/dev/null 2>&1 || { echo "PASS (without $tool: no real service)"; exit 0; }
done
if [ ! -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || [ ! -d /etc/speech-dispatcher ]; then
    echo "PASS (without speech-dispatcher's espeak-ng module: no real service)"
    exit 0
fi
start_speech_dispatcher 60 || fail "speech-dispatcher did not start: $(tail -5 "$work/sd.out")"
sound_bytes() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }
grows_past() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ "$(sound_bytes)" -gt "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
shell 80 28
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/sd.sock" Enter
run_q7 --speak --lang en
wait_for "Which number do you bet on?" 30 || fail "no English bet prompt below the screen"
grows_past 4000 20 || fail "nothing was read out at the first prompt ($(sound_bytes) bytes)"
sleep 3
before=$(sound_bytes)
tm send-keys -t t Escape
wait_for "Do you really want to quit?" 5 || fail "ESC did not ask to quit"
grows_past $((before + 4000)) 20 || fail "the quit question was not read out"
tm send-keys -t t Enter
expect_ended 1 "spoken in English by the real service"
tm capture-pane -p -S - -t t | grep -q "no speech service" && fail "said there was no speech service"
echo "PASS"
