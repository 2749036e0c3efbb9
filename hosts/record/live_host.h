// What a host that runs in real time (the terminal, the window) offers recording and replay:
// its screen shown and its keys gathered while real time passes, and those keys taken one at a
// time, so that a recording or a replay decides when each one reaches the PC.
#pragma once

#include <string>

#include "platform/host.h"

struct LiveHost : Host {
    // Shows the screen and gathers keys until `deadline_ms` of the host's clock, and returns
    // the host's time then; unlike `wait_until`, the game's clock is left alone, since the
    // caller keeps it.
    virtual std::int64_t wait_live_until(std::int64_t deadline_ms) = 0;
    // Shows the screen and gathers keys until one is waiting. May end the program.
    virtual void wait_for_input() = 0;
    // Gathers the keys that have come by now, without waiting.
    virtual void read_input() = 0;
    // Takes the oldest key waiting: a programmable key (1..31) or the bytes it sends. False
    // when none is waiting, or while the game is held (a terminal too small to show it).
    virtual bool take_input(int& pc_key, std::string& bytes) = 0;
};
