// What the several-player tests share: the tunes as the beeper hears them, and players made
// ready without registration.
#pragma once

// The bench first: its `run` names its argument `game`, which would shadow the game's record.
#include "tests/bench.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/state.h"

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
