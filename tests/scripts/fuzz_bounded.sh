#!/usr/bin/env bash
# A bounded fuzz run: the whole game from arbitrary command lines and keys, every invariant
# checked at every key, under AddressSanitizer and UndefinedBehaviorSanitizer. Builds the
# libFuzzer target with clang in its own folder under the build folder, starts from the seed
# corpus in fuzz/corpus and runs a fixed number of inputs from a fixed seed, so that a run
# that passes today passes tomorrow on the same code. Then the terminal's key decoder alone,
# any bytes at any times, every key that comes out checked; then the reader of scripts and
# recordings, from the suite's scripts and recordings made of them, and the proof checker,
# from proofs the game writes.
#
#   tests/scripts/fuzz_bounded.sh BUILD_DIR     (Q7_FUZZ_RUNS=N, Q7_FUZZ_KEY_RUNS=N,
#                                                Q7_FUZZ_SCRIPT_RUNS=N, Q7_FUZZ_PROOF_RUNS=N
#                                                for more or fewer inputs)
#
# Where clang or its fuzzer runtime is missing (scripts/setup installs them where the system
# has them), it says so on one line and is skipped.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
runs=${Q7_FUZZ_RUNS:-10000}
fuzz_build=$build/fuzz

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 0
}

command -v clang++ >/dev/null || skip "clang++ is missing (Debian: clang)"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/err" ||
    skip "clang++ has no fuzzer runtime (Debian: libclang-rt-dev, or libclang-rt-N-dev for clang N)"

CXX=clang++ cmake -S "$source_dir" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQ7_FUZZ=ON -DQ7_SANITIZE=ON -DQ7_TESTS=OFF -DQ7_WERROR=ON >"$probe/cmake.log" 2>&1 ||
    fail "configuring the fuzz build: $(tail -5 "$probe/cmake.log")"
cmake --build "$fuzz_build" --target q7-fuzz q7-fuzz-keys q7-fuzz-script q7-fuzz-proof -j4 >"$probe/build.log" 2>&1 ||
    fail "building q7-fuzz: $(grep -m5 -E 'error' "$probe/build.log")"

# The seeds are copied: new inputs the run finds go to a scratch corpus, not into the sources.
mkdir "$probe/corpus" "$probe/tmp"
cp "$source_dir"/fuzz/corpus/* "$probe/corpus/"
cd "$probe"
status=0
TMPDIR=$probe/tmp "$fuzz_build/q7-fuzz" -runs="$runs" -seed=1 -max_len=4096 -timeout=60 \
    -artifact_prefix="$probe/" "$probe/corpus" >"$probe/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+[[:space:]]+DONE|^runs that reached a goal' "$probe/fuzz.log" || true
if [ "$status" -ne 0 ] || grep -qE 'invariant broken|ERROR: |runtime error' "$probe/fuzz.log"; then
    grep -E -A30 'invariant broken|ERROR: |runtime error|unexpected exit' "$probe/fuzz.log" | head -60 >&2
    for crash in "$probe"/crash-* "$probe"/timeout-* "$probe"/oom-*; do
        [ -e "$crash" ] || continue
        echo "input that broke it ($(basename "$crash")), as hex:" >&2
        od -An -tx1 "$crash" | head -20 >&2
        cp "$crash" "$build/" && echo "kept as $build/$(basename "$crash")" >&2
    done
    fail "the fuzz run broke the game (status $status)"
fi
# A run that reaches no goal never checks the goals' invariants: the seeds' games that win
# must still win within the inputs' length and time.
grep -qE '^runs that reached a goal: [1-9]' "$probe/fuzz.log" ||
    fail "no run reached a goal: $(grep '^runs that reached a goal' "$probe/fuzz.log")"

# The key decoder alone, from a few sequences of real terminals (each byte after a pause of 1 ms).
keys_runs=${Q7_FUZZ_KEY_RUNS:-200000}
mkdir "$probe/keys"
python3 - "$probe/keys" <<'PY'
import sys
seeds = [b"\x1b[15;2~", b"\x1bOP", b"\x1b[1;2R", b"\x1b[200~ab\x1b[201~", b"\x1b[[A", "あ".encode()]
for n, seed in enumerate(seeds):
    with open(f"{sys.argv[1]}/seed{n}", "wb") as f:
        f.write(bytes([2]) + b"".join(bytes([1, b]) for b in seed))
PY
status=0
"$fuzz_build/q7-fuzz-keys" -runs="$keys_runs" -seed=1 -max_len=512 -timeout=20 \
    -artifact_prefix="$probe/keys-" "$probe/keys" >"$probe/keys.log" 2>&1 || status=$?
grep -E '^#[0-9]+[[:space:]]+DONE' "$probe/keys.log" || true
if [ "$status" -ne 0 ] || grep -qE 'invariant broken|ERROR: |runtime error' "$probe/keys.log"; then
    grep -E -A30 'invariant broken|ERROR: |runtime error' "$probe/keys.log" | head -40 >&2
    for crash in "$probe"/keys-crash-* "$probe"/keys-timeout-* "$probe"/keys-oom-*; do
        [ -e "$crash" ] || continue
        echo "bytes that broke the key decoder ($(basename "$crash")), as hex:" >&2
        od -An -tx1 "$crash" | head -20 >&2
        cp "$crash" "$build/" && echo "kept as $build/$(basename "$crash")" >&2
    done
    fail "the fuzz run broke the key decoder (status $status)"
fi

# One libFuzzer target from a seed folder: NAME TARGET SEEDS RUNS MAX_LEN [DICTIONARY].
fuzz_target() {
    local name=$1 target=$2 seeds=$3 runs=$4 max_len=$5 status=0 dict=()
    [ -z "${6:-}" ] || dict=(-dict="$6")
    "$fuzz_build/$target" -runs="$runs" -seed=1 -max_len="$max_len" -timeout=20 "${dict[@]}" \
        -artifact_prefix="$probe/$name-" "$seeds" >"$probe/$name.log" 2>&1 || status=$?
    grep -E '^#[0-9]+[[:space:]]+DONE' "$probe/$name.log" || true
    if [ "$status" -ne 0 ] || grep -qE 'invariant broken|ERROR: |runtime error' "$probe/$name.log"; then
        grep -E -A30 'invariant broken|ERROR: |runtime error' "$probe/$name.log" | head -40 >&2
        for crash in "$probe/$name"-crash-* "$probe/$name"-timeout-* "$probe/$name"-oom-*; do
            [ -e "$crash" ] || continue
            echo "input that broke the $name ($(basename "$crash")), as hex:" >&2
            od -An -tx1 "$crash" | head -20 >&2
            cp "$crash" "$build/" && echo "kept as $build/$(basename "$crash")" >&2
        done
        fail "the fuzz run broke the $name (status $status)"
    fi
}

# The reader of scripts and recordings: the suite's scripts, and recordings q7-sim makes of
# them (and of a game that wins the first goal), as the seeds.
script_runs=${Q7_FUZZ_SCRIPT_RUNS:-20000}
proof_runs=${Q7_FUZZ_PROOF_RUNS:-100000}
mkdir "$probe/scripts" "$probe/proofs" "$probe/play"
goal_game() {
    echo "wait 6000"
    for w in 308 506 198 484; do
        printf '%s\n' "type 7" "key ENTER" "wait 300" "key ." "wait 300" "key SPACE" "wait $w" \
            "key SPACE" "wait 40000" "key ENTER" "wait 2000"
    done
}
goal_game >"$probe/scripts/goal.txt"
n=0
for script in "$source_dir"/tests/web/sims/*.txt "$probe/scripts/goal.txt"; do
    n=$((n + 1))
    [ "$script" = "$probe/scripts/goal.txt" ] || cp "$script" "$probe/scripts/script$n.txt"
    [ -x "$build/q7-sim" ] || continue
    (cd "$probe/play" && TZ=America/New_York "$build/q7-sim" --clock '2024-03-10 01:59:00' \
        --script "$script" --record "$probe/scripts/recording$n.q7rec" >/dev/null 2>&1) || true
done
# A recording's first lines alone, and with zones that name a path of another kind, so that
# the watch on what is opened has the shapes at hand from the start.
if [ -f "$probe/scripts/recording1.q7rec" ]; then
    head -3 "$probe/scripts/recording1.q7rec" >"$probe/scripts/head.q7rec"
    n=0
    for zone in ':/etc/passwd' ':/dev/tty' '/etc/passwd' '../../../../etc/passwd' ':Asia/Tokyo'; do
        n=$((n + 1))
        sed "2s|^clock \([^ ]* [^ ]* [^ ]*\).*|clock \1 $zone|" "$probe/scripts/head.q7rec" \
            >"$probe/scripts/zone$n.q7rec"
    done
fi
# Words that turn a zone's name into a path of another kind, for the watch on what is opened.
printf '%s\n' '":"' '"/"' '"../"' '"/etc/passwd"' '"/dev/tty"' '"/proc/self/fd/0"' \
    '"Asia/Tokyo"' '" +0900 "' >"$probe/zones.dict"
fuzz_target "script reader" q7-fuzz-script "$probe/scripts" "$script_runs" 8192 "$probe/zones.dict"

# The proof checker: the proofs that game wrote, each under its own name (the first byte).
for file in "$probe/play"/*.txt; do
    [ -e "$file" ] || continue
    { printf '\0'; cat "$file"; } >"$probe/proofs/$(basename "$file")"
done
printf '\0' >"$probe/proofs/empty"
fuzz_target "proof checker" q7-fuzz-proof "$probe/proofs" "$proof_runs" 1024

leftovers=$(find "$probe/tmp" -mindepth 1 | head -5)
[ -z "$leftovers" ] || fail "the run left files behind in its scratch folder: $leftovers"
echo "PASS: $runs inputs of the game, $keys_runs of the key decoder, $script_runs of the script" \
    "reader, $proof_runs of the proof checker"
