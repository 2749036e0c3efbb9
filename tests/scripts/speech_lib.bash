# Helpers for the runs of q7 --speak against the stand-in speech service (ssip_standin.py),
# sourced after the script's own set-up; they use its $work and fail.

standin=$(dirname "${BASH_SOURCE[0]}")/ssip_standin.py
standin_pid=

# start_standin SAY_MS: the stand-in on $work/ssip.sock, writing $work/ssip.log.
start_standin() {
    rm -f "$work/ssip.sock" "$work/ssip.log"
    python3 "$standin" "$work/ssip.sock" "$work/ssip.log" "${1:-20}" &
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
