// What `q7 --resume [FILE]` goes on with: the game left unfinished, checked before anything
// is shown.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/headless/headless.h"

struct ResumePlan {
    std::string path;  // the recording taken up
    int fd = -1;       // open to write after its end, locked for this q7
    bool kept = false; // one of the kept games, whose file goes when the game ends by itself
    ScriptSetup setup;
    long keys = 0;
    std::int64_t end_wait_ms = 0; // its lines after the last key wait this long
    bool zone_unknown = false;    // its time zone is not known here: read at its offset
};

// `file` empty: the game played last of the kept games that no other q7 is playing (a kept
// game that turns out to have ended by itself is let go). Plays the recording through once,
// headless, in the current folder (the caller's scratch folder), so that a game that has
// ended, or a recording that does not play, is said plainly; the PC and the game are left as
// at power-on. False with the message.
bool plan_resume(const std::string& file, ResumePlan& plan, std::string& error);
