# Helpers for the runs of q7 --speak against the stand-in speech service (ssip_standin.py),
# sourced after the script's own set-up; they use its $work and fail.

standin=$(dirname "${BASH_SOURCE[0]}")/ssip_standin.py
standin_pid=

# start_standin SAY_MS [OPTION...]: the stand-in on $work/ssip.sock, writing $work/ssip.log.
start_standin() {
    rm -f "$work/ssip.sock" "$work/ssip.log"
    python3 "$standin" "$work/ssip.sock" "$work/ssip.log" "${1:-20}" "${@:2}" &
    standin_pid=$!
    for _ in $(seq 100); do
        [ -S "$work/ssip.sock" ] && return 0
        sleep 0.05
    done
    fail "the stand-in speech service did not start"
}

stop_standin() {
    [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null
    standin_pid=
}

# said TEXT [SECONDS]: polls until the stand-in was asked to say TEXT (a whole message).
said() {
    local i
    for ((i = 0; i < ${2:-20} * 20; i++)); do
        grep -qxF -- "SPEAK $1" "$work/ssip.log" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# said_in_order TEXT...: the messages came in this order (others may stand between them);
# a TEXT ending in '*' matches any message that starts with the rest.
said_in_order() {
    python3 - "$work/ssip.log" "$@" <<'PY' || fail "messages out of order or missing; the service heard: $(grep '^SPEAK' "$work/ssip.log")"
import sys
said = [l[6:].rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.startswith("SPEAK ")]
i = 0
for want in sys.argv[2:]:
    match = (lambda s: s.startswith(want[:-1])) if want.endswith("*") else (lambda s: s == want)
    while i < len(said) and not match(said[i]):
        i += 1
    if i == len(said):
        print("missing: " + want)
        sys.exit(1)
    i += 1
PY
}

# socket_answers PATH: true when a client's connection to the Unix socket at PATH is taken. The
# socket's file is there from the server's bind, a moment before it listens.
socket_answers() {
    python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(2)
s.connect(sys.argv[1])' "$1" 2>/dev/null
}

# start_speech_dispatcher IDLE_SECONDS: a private speech-dispatcher on $work/sd.sock (its pid in
# $work/sd.pid, its logs in $work/log and $work/sd.out) that ends after IDLE_SECONDS without a
# client. Its settings are a copy of the system's in $work/conf, its sound going through ALSA's
# file plugin into $work/sound.raw (the plugin's settings in $work/home/.asoundrc). True once
# it takes a connection; one that does not within 10 s is stopped and a fresh one started, up
# to three times.
start_speech_dispatcher() {
    local attempt
    for attempt in 1 2 3; do
        start_speech_dispatcher_once "$1"
        for _ in $(seq 100); do
            socket_answers "$work/sd.sock" && return 0
            sleep 0.1
        done
        [ -s "$work/sd.pid" ] && kill "$(cat "$work/sd.pid")" 2>/dev/null
        rm -f "$work/sd.pid" "$work/sd.sock"
    done
    return 1
}

start_speech_dispatcher_once() {
    rm -rf "$work/conf"
    cp -r /etc/speech-dispatcher "$work/conf"
    sed -i 's/^#\? *AudioOutputMethod .*/AudioOutputMethod "alsa"/' "$work/conf/speechd.conf"
    mkdir -p "$work/home" "$work/log"
    cat >"$work/home/.asoundrc" <<ASOUND
pcm.!default {
    type file
    slave.pcm "null"
    file "$work/sound.raw"
    format "raw"
}
ASOUND
    HOME=$work/home speech-dispatcher --communication-method unix_socket \
        --socket-path "$work/sd.sock" -C "$work/conf" -L "$work/log" --pid-file "$work/sd.pid" \
        -t "$1" -l 1 >"$work/sd.out" 2>&1 &
}

# press KEY...: tmux's keys to the game, their moment noted in $work/keys (the voice's log is on
# the same clock) so that a message cut by a key can be told from one cut by anything else.
press() {
    date +%s.%N >>"$work/keys"
    tm send-keys -t t "$@"
}

# heard_whole TEXT [SECONDS [COUNT]] / heard_begun TEXT [SECONDS [COUNT]]: polls until the voice
# of the real-time stand-in has said COUNT (1) messages TEXT to their end / has begun them; a
# TEXT ending in '*' matches any message that starts with the rest.
heard_until() {
    local event=$1 text=$2 limit=${3:-20} count=${4:-1} i
    for ((i = 0; i < limit * 5; i++)); do
        python3 - "$work/ssip.log" "$event" "$text" "$count" <<'PY' && return 0
import sys
log, event, want, count = sys.argv[1:]
count = int(count)
match = (lambda s: s.startswith(want[:-1])) if want.endswith("*") else (lambda s: s == want)
texts, last = {}, None
try:
    lines = open(log, encoding="utf-8").read().splitlines()
except FileNotFoundError:
    sys.exit(1)
for line in lines:
    word, _, rest = line.partition(" ")
    if word == "SPEAK":
        last = rest
    elif word == "MSG":
        texts[rest.split()[0]] = last
    elif word == event and match(texts.get(rest.split()[0], "")):
        count -= 1
        if count == 0:
            sys.exit(0)
sys.exit(1)
PY
        sleep 0.2
    done
    return 1
}
heard_whole() { heard_until END "$@"; }
heard_begun() { heard_until BEGIN "$@"; }

# quit_saying_once LINE WHAT (after terminal_lib.bash): ESC and RETURN end the game, which has
# said LINE once, no more; the pane's whole history is left in $work/all.
quit_saying_once() {
    tm send-keys -t t Escape
    wait_for "終了してもよろしいですか" 5 || fail "ESC did not ask to quit"
    tm send-keys -t t Enter
    expect_ended 1 "$2"
    tm capture-pane -p -S - -t t >"$work/all"
    local lines
    lines=$(grep -cF -- "$1" "$work/all")
    [ "$lines" = 1 ] || fail "$2: said $lines times: $1"
}
