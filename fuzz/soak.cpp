// q7-soak: random keys through whole games on the headless host, every invariant checked at
// every key. `q7-soak [--keys N] [--players P] [--seed S]`: P is 1 (one player, named) or
// 2..8 (names given on the command line). Games that end (money gone) are followed by new ones
// until the keys are used up; the quit question is never answered yes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "apps/help_and_version.h"
#include "fuzz/game_run.h"

namespace {

// Keys as a player hammering the keyboard would press them: mostly digits, Enter and space,
// now and then anything at all.
std::vector<std::uint8_t> random_keys(std::mt19937& random, long count) {
    static const char COMMON[] = "0123456789\r\r\r   \x08";
    std::vector<std::uint8_t> keys;
    keys.reserve(static_cast<std::size_t>(count) * 2);
    bool after_escape = false;
    for (long i = 0; i < count; ++i) {
        auto roll = random() % 100;
        std::uint8_t key;
        if (roll < 80)
            key = static_cast<std::uint8_t>(COMMON[random() % (sizeof COMMON - 1)]);
        else if (roll < 83)
            key = 0x1b;
        else if (roll < 86)
            key = ')';
        else if (roll < 90) {
            keys.push_back(0xFE); // a programmable key
            key = static_cast<std::uint8_t>(random() % 31);
        } else if (roll < 93) {
            keys.push_back(0xFF); // a pause before the key, up to 2.5 s
            key = static_cast<std::uint8_t>(random() % 250);
            keys.push_back(key);
            key = ' ';
        } else
            key = static_cast<std::uint8_t>(random() % 256);
        if (after_escape && (key == '\r' || key == 0x1b || key == 0xFF || key == 0xFE)) key = ' ';
        if (key == 0xFF || key == 0xFE) key = ' ';
        after_escape = key == 0x1b;
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::uint8_t> arguments_for(int players) {
    std::vector<std::uint8_t> bytes;
    if (players <= 1) {
        bytes = {1, 4, 's', 'o', 'l', 'o'};
    } else {
        bytes.push_back(static_cast<std::uint8_t>(players));
        for (int p = 1; p <= players; ++p) {
            bytes.push_back(2);
            bytes.push_back('P');
            bytes.push_back(static_cast<std::uint8_t>('0' + p));
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(argc, argv, "q7-soak",
                                 "usage: q7-soak [--keys N] [--players 1..8] [--seed S]\n"
                                 "Random keys through whole games on the headless host, every "
                                 "invariant checked at every\n"
                                 "key.\n",
                                 answered))
        return answered;
    long keys = 100000;
    int players = 1;
    unsigned seed = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--keys"))
            keys = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--players"))
            players = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<unsigned>(std::atol(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: q7-soak [--keys N] [--players 1..8] [--seed S]\n");
            return 2;
        }
    }
    if (!enter_scratch_folder()) {
        std::fprintf(stderr, "q7-soak: cannot make a scratch folder for proof files\n");
        return 2;
    }
    std::mt19937 random(seed);
    long games = 0, used = 0, checks = 0, changes = 0, rounds = 0, black_holes = 0, goals = 0;
    std::int64_t virtual_ms = 0;
    while (used < keys) {
        long batch = keys - used;
        std::vector<std::uint8_t> input = arguments_for(players);
        std::vector<std::uint8_t> stream = random_keys(random, batch);
        input.insert(input.end(), stream.begin(), stream.end());
        GameRun run = run_game_from_bytes(input.data(), input.size(), INT64_MAX / 4);
        ++games;
        checks += run.watch.checks;
        changes += run.watch.money_changes;
        rounds += run.watch.rounds_settled;
        black_holes += run.watch.black_holes;
        goals += run.watch.goals_awarded;
        virtual_ms += run.virtual_ms;
        if (!run.fault.empty()) {
            std::fprintf(stderr, "q7-soak: game %ld: invariant broken: %s\n", games,
                         run.fault.c_str());
            return 1;
        }
        // Go on with the keys this game did not take; a game that took none would loop for ever.
        used += run.status == 3 ? batch : std::max(1L, run.keys_taken);
    }
    std::printf("q7-soak: %ld keys, %ld games of %d player(s), %ld checks, %ld rounds settled "
                "(%ld black holes), %ld money changes, %ld goals, %.1f virtual hours\n",
                keys, games, players, checks, rounds, black_holes, changes, goals,
                static_cast<double>(virtual_ms) / 3.6e6);
    return 0;
}
