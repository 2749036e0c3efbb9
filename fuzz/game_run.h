// One whole game on the headless host from raw bytes: arguments, then keys and waits.
//
// The bytes: the argument count (mod 10); each argument as a length (mod 24) and its bytes,
// read as UTF-8 the way a command line arrives; then the keys: 0xFF w waits w x 10 ms before
// the next key, 0xFE n presses programmable key n mod 31 + 1, any other byte is that key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/invariants.h"

struct GameRun {
    int status = 0;
    std::string fault;   // the first invariant that broke, or empty
    long keys = 0;       // keys in the input
    long keys_taken = 0; // keys the game took before it ended
    std::int64_t virtual_ms = 0;
    InvariantWatch watch;
};

// Goals reached write proof files: runs of random keys write them into a fresh temporary
// folder, which this makes the current one. False when no such folder can be made.
bool enter_scratch_folder();

// Virtual time bounds every run: a game that outlives it ends as if its keys ran out.
GameRun run_game_from_bytes(const std::uint8_t* data, std::size_t size,
                            std::int64_t time_limit_ms = 6 * 3600 * 1000);
