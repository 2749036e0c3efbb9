// What the several-player tests share: the tunes as the beeper hears them, and players made
// ready without registration.
#pragma once

#include "tests/bench.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/state.h"
#include "tests/spin_course.h"

namespace group_bench {

// A tune as the frequencies of its tone calls, the closing 2000 Hz step included.
inline std::vector<int> tune(std::initializer_list<int> notes, int times = 1) {
    std::vector<int> hz;
    for (int i = 0; i < times; ++i) hz.insert(hz.end(), notes);
    hz.push_back(2000);
    return hz;
}
inline const std::vector<int> ERROR_TUNE = tune({750, 1000}, 70);
inline const std::vector<int> ACCEPT_TUNE = tune({2600, 2800});
inline const std::vector<int> READY_TUNE = tune({1100, 1650, 2200});
inline const std::vector<int> REWARD_1_TUNE = tune({1750, 1400});
inline const std::vector<int> PASS_TUNE = tune({2200, 2250}, 15);
inline const std::vector<int> CALL_PARENT_TUNE = tune({1890, 1260});
inline const std::vector<int> GAME_OVER_TUNE = tune({280, 1100}, 50);

// The logical times at which the tune started, each time it was played whole.
inline std::vector<std::int64_t> tune_starts(const std::vector<int>& tune) {
    std::vector<const BeeperEvent*> on;
    for (const BeeperEvent& e : Bench::timeline())
        if (e.on) on.push_back(&e);
    std::vector<std::int64_t> starts;
    for (std::size_t i = 0; i + tune.size() <= on.size();) {
        bool match = true;
        for (std::size_t j = 0; j < tune.size() && match; ++j) match = on[i + j]->hz == tune[j];
        if (match) {
            starts.push_back(on[i]->time_ms);
            i += tune.size();
        } else {
            ++i;
        }
    }
    return starts;
}
inline int times_played(const std::vector<int>& tune) {
    return static_cast<int>(tune_starts(tune).size());
}

// UTF-8 test text as the game's bytes.
inline std::string sj(const char* utf8) {
    return utf8_to_sjis(utf8);
}
inline std::string name_of(int n) {
    return sjis_to_utf8(player(n).name);
}

// A fresh game of `count` players whose names are known, each with START_MONEY.
inline void seat_players(int count) {
    game = GameState{};
    game.player_count = static_cast<std::int16_t>(count);
    game.names_known = 1;
    for (int n = 1; n <= count; ++n) {
        std::string name = sj(("プレイヤー" + std::to_string(n)).c_str());
        std::strcpy(player(n).name, name.c_str());
        player(n).money = START_MONEY;
    }
}

} // namespace group_bench

namespace group_bench {

using spin_course::space_wait_for;

// A host that hands the game its keys one step at a time, whenever the keys given so far are
// used up: a step is a key script, or a spin steered to a wanted cell. It keeps the screen as
// the game asked for each step, and as it was at every pause of `watch_ms`.
struct RoundHost : HeadlessHost {
    struct Step {
        std::string keys;
        int spin_to = -1;
    };
    struct Picture {
        std::int64_t time_ms;
        std::string screen;
    };
    std::vector<Step> steps;
    std::size_t next_step = 0;
    // The screen when step i was handed over.
    std::vector<std::vector<Cell>> asked;
    std::vector<Picture> pauses;
    int watch_ms = 1000;
    // While the ball runs the game polls the keyboard; nothing more is handed over until the
    // stop tone (3000 Hz for a second) has sounded.
    bool spinning = false;
    std::size_t spin_events = 0;

    explicit RoundHost(std::time_t calendar) : HeadlessHost(calendar) {
        on_key_request = [this] { hand_over(); };
    }

    void wait_until(std::int64_t deadline_ms) override {
        if (deadline_ms - now_ms() == watch_ms) pauses.push_back({now_ms(), Bench::screen()});
        HeadlessHost::wait_until(deadline_ms);
    }

    bool stop_tone_heard() const {
        const std::vector<BeeperEvent>& t = beeper().timeline;
        for (std::size_t i = spin_events; i + 1 < t.size(); ++i)
            if (t[i].on && t[i].hz == 3000 && t[i + 1].time_ms - t[i].time_ms == 1000) return true;
        return false;
    }

    void hand_over() {
        if (!script_done()) return;
        if (spinning) {
            if (!stop_tone_heard()) return;
            spinning = false;
        }
        if (next_step >= steps.size()) return;
        const Step& step = steps[next_step++];
        const Cell* cells = &console().cells[0][0];
        asked.emplace_back(cells, cells + SCREEN_ROWS * SCREEN_COLUMNS);
        if (step.spin_to >= 0) {
            add_bytes(" ");
            add_bytes(" ", space_wait_for(step.spin_to, static_cast<long>(calendar_now())));
            spinning = true;
            spin_events = beeper().timeline.size();
            // The run would end at the first poll after the last key; the ball runs on.
            set_end_wait(1000000);
        } else {
            std::string error;
            if (!load_script(step.keys, *this, error)) ADD_FAILURE() << error;
        }
    }
};

struct RoundBench {
    RoundHost host;
    explicit RoundBench(const char* clock = "2000-01-01 00:00:00") : host(Bench::calendar(clock)) {}
    ~RoundBench() { set_host(nullptr); }
    RoundBench& keys(const char* script) {
        host.steps.push_back({script, -1});
        return *this;
    }
    RoundBench& spin_to(int result) {
        host.steps.push_back({"", result});
        return *this;
    }
    int run(const std::function<void()>& game_code) { return run_headless(host, game_code); }
    // What the screen held when the game asked for step `step`.
    const Cell& asked_cell(std::size_t step, int column, int r) const {
        static const Cell missing{'?'};
        if (step >= host.asked.size()) return missing;
        return host.asked[step][static_cast<std::size_t>((r - 1) * SCREEN_COLUMNS + column - 1)];
    }
    // `length` columns from (column, r), as Bench::text_at reads the screen now.
    std::string asked_text(std::size_t step, int column, int r, int length) const {
        std::string text;
        for (int c = column; c < column + length && c <= SCREEN_COLUMNS; ++c) {
            const Cell& cell = asked_cell(step, c, r);
            if (cell.part == CELL_RIGHT && c != column) continue;
            text += utf8_encode(cell.part == CELL_RIGHT ? U' ' : cell_glyph(cell));
        }
        return text;
    }
    std::string asked_row(std::size_t step, int r) const {
        return asked_text(step, 1, r, SCREEN_COLUMNS);
    }
    char asked_colour(std::size_t step, int column, int r) const {
        const Cell& cell = asked_cell(step, column, r);
        char letter = "KBGCRMYW"[cell.colour & 7];
        return cell.reverse ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    static std::string row_of(const std::string& screen, int r) {
        std::size_t at = 0;
        for (int i = 1; i < r; ++i) at = screen.find('\n', at) + 1;
        return screen.substr(at, screen.find('\n', at) - at);
    }
};

} // namespace group_bench
