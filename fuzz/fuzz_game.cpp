// libFuzzer target: any command line and any keys, the whole game, every invariant. At its end
// it says how many runs reached a goal: a run that reaches none never checks the goals'
// invariants, nor writes a proof.
#include <cstdio>
#include <cstdlib>

#include "fuzz/game_run.h"

namespace {

long runs = 0;
long runs_to_a_goal = 0;

void say_goals() {
    std::fprintf(stderr, "runs that reached a goal: %ld of %ld\n", runs_to_a_goal, runs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(say_goals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Proof files go to a scratch folder; the fuzzer's own files to the folder it was started in.
    if (!enter_scratch_folder()) std::abort();
    GameRun run = run_game_from_bytes(data, size, 2 * 3600 * 1000);
    leave_scratch_folder();
    ++runs;
    if (run.watch.goals_awarded > 0) ++runs_to_a_goal;
    if (!run.fault.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", run.fault.c_str());
        std::abort();
    }
    if (run.status != 1 && run.status != 3) {
        std::fprintf(stderr, "unexpected exit status %d\n", run.status);
        std::abort();
    }
    return 0;
}
