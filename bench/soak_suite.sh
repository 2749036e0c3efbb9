#!/usr/bin/env bash
# A soak of the test suite itself: the whole suite (or the tests CTest's arguments pick) run
# RUNS times on the given CPUs beside BURNERS processes that keep them busy, as a loaded CI
# machine is; it prints how many runs failed and which tests failed how often. A suite that
# never fails by chance passes every run. Not a test: it takes RUNS times the suite's length.
#
#   bench/soak_suite.sh BUILD_DIR [RUNS] [CPUS] [BURNERS] [-- CTEST ARGUMENTS...]
#
# RUNS 20, CPUS 0,1 (a taskset list; CTest runs as many tests at once as it names CPUs),
# BURNERS 4. Each run's log is kept in a folder named at the end.
set -uo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS] [CPUS] [BURNERS] [-- CTEST ARGUMENTS...]}" && pwd)
shift
runs=20 cpus=0,1 burners=4
for name in runs cpus burners; do
    [ $# -gt 0 ] && [ "$1" != -- ] || break
    printf -v "$name" '%s' "$1"
    shift
done
[ "${1:-}" = -- ] && shift
[[ "$runs" =~ ^[0-9]+$ && "$burners" =~ ^[0-9]+$ ]] || { echo "RUNS and BURNERS are numbers" >&2; exit 2; }
jobs=$(taskset -c "$cpus" nproc) || { echo "no such CPUs: $cpus" >&2; exit 2; }

logs=$(mktemp -d "${TMPDIR:-/tmp}/q7-soak-suite-XXXXXX")
burner_pids=()
stop_burners() {
    [ ${#burner_pids[@]} -gt 0 ] && kill "${burner_pids[@]}" 2>/dev/null
    wait "${burner_pids[@]}" 2>/dev/null
    burner_pids=()
}
trap stop_burners EXIT
for ((i = 0; i < burners; i++)); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    burner_pids+=($!)
done

failed_runs=0
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
    log=$logs/run-$run.log
    t=$SECONDS
    if taskset -c "$cpus" ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" >"$log" 2>&1
    then
        echo "run $run of $runs: passed ($((SECONDS - t)) s)"
    else
        failed_runs=$((failed_runs + 1))
        echo "run $run of $runs: FAILED ($((SECONDS - t)) s): $(sed -n '/tests FAILED:/,$p' "$log" |
            sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' | tr '\n' ' ')"
    fi
done
stop_burners

echo
echo "$((runs - failed_runs)) of $runs runs passed on CPUs $cpus ($jobs tests at once) beside" \
    "$burners burners, in $((SECONDS - started)) s; $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -m)," \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
if [ "$failed_runs" -gt 0 ]; then
    echo "failed tests (runs):"
    cat "$logs"/run-*.log | sed -n '/tests FAILED:/,/^$/p' |
        sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' | sort | uniq -c | sort -rn
fi
echo "logs: $logs"
[ "$failed_runs" -eq 0 ]
