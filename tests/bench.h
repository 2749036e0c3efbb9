// The test bench: the real game on the headless host, keys in, screen and sound out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/screen_dump.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "wheel/title.h"

// A screen row with the blanks at its end taken off.
inline std::string trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

struct Bench {
    HeadlessHost host;

    explicit Bench(const char* clock = "2000-01-01 00:00:00") : host(calendar(clock)) {}
    ~Bench() { set_host(nullptr); }

    // Keys in the key-script syntax of q7-sim ("key ENTER", "type 12", "wait 500", ...).
    Bench& script(std::string_view text) {
        std::string error;
        if (!load_script(text, host, error)) ADD_FAILURE() << error;
        return *this;
    }

    // Runs `body` on a freshly reset PC: the game's exit status, 3 when the keys ran out,
    // 0 when `body` returned.
    int run(const std::function<void()>& body) {
        title_state() = TitleState{}; // every run plays the title from its first step
        return run_headless(host, body);
    }

    // Plays a whole script as q7-sim does: its keys and its clock, and the game started with its
    // command line.
    void play(const std::string& text) {
        ScriptSetup setup;
        std::string error;
        ASSERT_TRUE(load_script(text, host, error, nullptr, &setup)) << error;
        std::vector<std::string> args;
        for (const std::string& a : setup.args) args.push_back(utf8_to_sjis(a));
        run([&] {
            game = GameState{};
            program_start(args);
        });
    }

    // Row 1..25 as UTF-8, 80 columns.
    static std::string row(int r) { return screen_row_text(r); }
    // The text of `length` columns from (column, row); a full-width character counts two.
    static std::string text_at(int column, int r, int length) {
        std::string text;
        for (int c = column; c < column + length && c <= SCREEN_COLUMNS; ++c) {
            const Cell& cell = cell_at(c, r);
            if (cell.part == CELL_RIGHT && c != column) continue;
            text += utf8_encode(cell.part == CELL_RIGHT ? U' ' : cell_glyph(cell));
        }
        return text;
    }
    static std::string colours(int r) { return screen_row_colours(r); }
    static std::string screen() {
        std::string text;
        for (int r = 1; r <= SCREEN_ROWS; ++r) text += row(r) + "\n";
        return text;
    }
    // Announcements as UTF-8, in order.
    static std::vector<std::string> announcements() {
        std::vector<std::string> texts;
        for (const Announcement& a : console().announcements) texts.push_back(sjis_to_utf8(a.text));
        return texts;
    }
    static const std::vector<BeeperEvent>& timeline() { return beeper().timeline; }
    // The frequencies asked for by `tone`, in order.
    static std::vector<int> tones() {
        std::vector<int> hz;
        for (const BeeperEvent& e : beeper().timeline)
            if (e.on) hz.push_back(e.hz);
        return hz;
    }

    static std::time_t calendar(const char* text) {
        std::time_t t = 0;
        if (!parse_calendar(text, t)) ADD_FAILURE() << "bad clock " << text;
        return t;
    }
};
