// What the tests of the one-player game share: reading cells as Shift-JIS, picking out the
// spin's ticks and tunes from the beeper timeline, and steering a spin through the clock.
#pragma once

#include "tests/bench.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/state.h"
#include "tests/spin_course.h"

namespace solo_bench {

// The Shift-JIS bytes of `columns` columns from (column, row).
inline std::string bytes_at(int column, int row, int columns) {
    std::string bytes;
    for (int c = column; c < column + columns && c <= SCREEN_COLUMNS; ++c) {
        const Cell& cell = cell_at(c, row);
        if (cell.part == CELL_RIGHT) continue;
        if (cell.part == CELL_LEFT) bytes += static_cast<char>(cell.code >> 8);
        bytes += static_cast<char>(cell.code & 0xFF);
    }
    return bytes;
}

// Colour letters of `columns` columns from (column, row).
inline std::string colours_at(int column, int row, int columns) {
    return Bench::colours(row).substr(static_cast<std::size_t>(column - 1),
                                      static_cast<std::size_t>(columns));
}

// A tick of the spin: a tone switched off 10 ms later.
struct Tick {
    std::int64_t time_ms;
    int hz;
};
inline std::vector<Tick> ticks() {
    std::vector<Tick> found;
    const auto& t = Bench::timeline();
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].on && (t[i].hz == 1500 || t[i].hz == 3000) && !t[i + 1].on &&
            t[i + 1].time_ms == t[i].time_ms + 10)
            found.push_back({t[i].time_ms, t[i].hz});
    return found;
}

// How many times `hz` was asked for.
inline int tone_count(int hz) {
    int n = 0;
    for (int f : Bench::tones()) n += f == hz;
    return n;
}
// sound_error is 70 pairs of 750 and 1000 Hz.
inline int error_count() {
    return tone_count(750) / 70;
}
// sound_accept is 2600 then 2800 Hz; nothing else in a round uses 2800.
inline int accept_count() {
    return tone_count(2800);
}
// sound_jingle ends on 2266 Hz as its second note; nothing else uses it.
inline int jingle_count() {
    return tone_count(2266);
}

using spin_course::space_wait_for_cell;
using spin_course::spin_result;
using spin_course::step_for_seed;

// A clock for the bench such that a spin seeded `elapsed_s` seconds after the start draws
// step s.
inline std::string clock_for_step(int s, long elapsed_s = 0) {
    unsigned seed = 0;
    while (seed < 0x10000u && step_for_seed(seed) != s) ++seed;
    EXPECT_LT(seed, 0x10000u) << "no seed gives step " << s;
    const std::time_t base = Bench::calendar("2000-01-01 00:00:00");
    const long at_spin = static_cast<long>(base) + elapsed_s;
    const long offset = ((static_cast<long>(seed) - at_spin) % 0x10000 + 0x10000) % 0x10000;
    const std::time_t when = base + offset;
    std::tm fields{};
    localtime_r(&when, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    return text;
}

// The whole seconds from the start of a run to the first spin's seeding: the first tick.
inline long seconds_to_first_spin() {
    const auto found = ticks();
    EXPECT_FALSE(found.empty()) << "no spin ran";
    return found.empty() ? 0 : static_cast<long>(found.front().time_ms / 1000);
}

// Rows 1..25 of the screen when each `screen` item of the script came up, in order.
struct Snapshots {
    std::vector<std::vector<std::string>> screens;
    std::vector<std::vector<std::string>> colour_rows;
    std::vector<GameState> states;
    void attach(Bench& bench) {
        bench.host.on_screen = [this](std::int64_t) {
            std::vector<std::string> rows(1), colours(1);
            for (int r = 1; r <= SCREEN_ROWS; ++r) {
                rows.push_back(Bench::row(r));
                colours.push_back(Bench::colours(r));
            }
            screens.push_back(rows);
            colour_rows.push_back(colours);
            states.push_back(game);
        };
    }
    const std::string& row(std::size_t shot, int r) const {
        return screens.at(shot).at(static_cast<std::size_t>(r));
    }
    const std::string& colours(std::size_t shot, int r) const {
        return colour_rows.at(shot).at(static_cast<std::size_t>(r));
    }
};

} // namespace solo_bench
