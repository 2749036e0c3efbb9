// libFuzzer target: any command line and any keys, the whole game, every invariant.
#include <cstdio>
#include <cstdlib>

#include "fuzz/game_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Proof files go to a scratch folder; the fuzzer's own files to the folder it was started in.
    if (!enter_scratch_folder()) std::abort();
    GameRun run = run_game_from_bytes(data, size, 2 * 3600 * 1000);
    leave_scratch_folder();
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
