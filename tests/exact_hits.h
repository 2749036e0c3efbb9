// A one-player game steered by the clock to exact hits, as a q7-sim script.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "tests/spin_course.h"
#include "wheel/title.h"

// The logical time at which the game took the last key of `script`, played in this process.
inline std::int64_t last_key_taken(const std::string& script, const char* clock) {
    std::time_t start = 0;
    EXPECT_TRUE(parse_calendar(clock, start));
    HeadlessHost host(start);
    std::string error;
    EXPECT_TRUE(load_script(script, host, error)) << error;
    title_state() = TitleState{};
    game = GameState{};
    run_headless(host, [] { program_start({}); });
    set_host(nullptr);
    return keyboard().last_taken_ms;
}

// A one-player game that stakes everything on 7 four times and stops the ball each time so
// that it rests on 7: a thousand yen grows past the first goal.
inline std::string exact_hits(const char* clock, int rounds = 4) {
    std::time_t start = 0;
    EXPECT_TRUE(parse_calendar(clock, start));
    std::string script = "wait 6000\n";
    for (int round = 0; round < rounds; ++round) {
        script += "type 7\nkey ENTER\nwait 300\nkey .\nwait 300\nkey SPACE\n";
        const std::int64_t started = last_key_taken(script, clock);
        const long seconds = static_cast<long>(start) + static_cast<long>(started / 1000);
        script += "wait " + std::to_string(spin_course::space_wait_for(7, seconds)) +
                  "\nkey SPACE\nwait 40000\nkey ENTER\nwait 2000\n";
    }
    return script + "key ESC\nwait 500\nkey ENTER\n";
}
