// libFuzzer target: any command line and any keys, the whole game, every invariant.
#include <cstdio>
#include <cstdlib>

#include "fuzz/game_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!enter_scratch_folder()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameRun run = run_game_from_bytes(data, size, 2 * 3600 * 1000);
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
