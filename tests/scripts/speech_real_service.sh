#!/usr/bin/env bash
# q7 --speak through the real speech-dispatcher with espeak-ng, a private one on a socket of
# its own whose sound goes into a file: the first prompt and the quit question are read out
# (the file grows after each), and nothing says that speech is missing.
source "$(dirname "$0")/terminal_lib.bash" "$@"
source "$(dirname "$0")/speech_lib.bash"
for tool in speech-dispatcher espeak-ng; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
if [ ! -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || [ ! -d /etc/speech-dispatcher ]; then
    echo "SKIP: speech-dispatcher's espeak-ng module is not installed"
    exit 0
fi

stop_service() {
    [ -s "$work/sd.pid" ] && kill "$(cat "$work/sd.pid")" 2>/dev/null
}
trap 'stop_service; cleanup' EXIT
start_speech_dispatcher 60 || fail "speech-dispatcher did not start: $(tail -5 "$work/sd.out")"

sound_bytes() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }
# grows_past BYTES SECONDS: polls until the sound file holds more than BYTES.
grows_past() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ "$(sound_bytes)" -gt "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

shell 80 25
tm send-keys -t t "export SPEECHD_ADDRESS=unix_socket:$work/sd.sock" Enter
run_q7 --speak
wait_for "賭けますか" 30 || fail "no bet prompt"
grows_past 4000 20 || fail "nothing was read out at the first prompt ($(sound_bytes) bytes)"
# The first prompt read out whole before the next question.
sleep 3
before=$(sound_bytes)
tm send-keys -t t Escape
wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
grows_past $((before + 4000)) 20 || fail "the quit question was not read out"
tm send-keys -t t Enter
expect_ended 1 "spoken by the real service"
tm capture-pane -p -S - -t t | grep -q "no speech service" && fail "said there was no speech service"
echo "PASS"
