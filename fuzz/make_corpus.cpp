// q7-make-corpus DIR: writes the fuzzer's seed corpus, scripted games in the byte form that
// run_game_from_bytes reads (see fuzz/game_run.h). Games that must win are found by playing
// them here: each spin is tried with every wait before SPACE until the ball rests where the
// script wants it, so the seeds stay right whatever the ring's timing becomes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apps/help_and_version.h"
#include "base/payout.h"
#include "base/state.h"
#include "fuzz/game_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void add(Bytes& bytes, std::initializer_list<int> items) {
    for (int item : items) bytes.push_back(static_cast<std::uint8_t>(item));
}
void add_text(Bytes& bytes, const char* text) {
    while (*text) bytes.push_back(static_cast<std::uint8_t>(*text++));
}

// The argument block: a count, then each argument as its length and its bytes.
Bytes arguments(std::initializer_list<const char*> words) {
    Bytes bytes{static_cast<std::uint8_t>(words.size())};
    for (const char* word : words) {
        bytes.push_back(static_cast<std::uint8_t>(std::strlen(word)));
        add_text(bytes, word);
    }
    return bytes;
}

void wait(Bytes& bytes, int ms) {
    for (; ms > 0; ms -= 2500) add(bytes, {0xFF, ms > 2500 ? 250 : ms / 10});
}

// A bet at the number and stake prompts: the number typed and RETURN, then the period (all
// the money, taken at once) or RETURN alone (100 yen).
void bet(Bytes& bytes, int number, bool all_in) {
    add_text(bytes, std::to_string(number).c_str());
    add(bytes, {'\r', all_in ? '.' : '\r'});
}

// The start key, SPACE after `wait_ms`, then time for the ball to come to rest and the
// result to be told.
void spin(Bytes& bytes, int wait_ms) {
    add(bytes, {' '});
    wait(bytes, wait_ms);
    add(bytes, {' '});
    wait(bytes, 12000);
}

// Plays `prefix` and the round `round(wait)` for every wait before SPACE until `won` holds
// after it; returns the prefix with the winning round, or an empty script when none wins.
Bytes winning_round(const Bytes& prefix, const std::function<void(Bytes&, int)>& round,
                    const std::function<bool()>& won) {
    for (int wait_ms = 0; wait_ms <= 2550; wait_ms += 10) {
        Bytes trial = prefix;
        round(trial, wait_ms);
        run_game_from_bytes(trial.data(), trial.size());
        if (won()) return trial;
    }
    return {};
}

bool write(const std::string& folder, const char* name, const Bytes& bytes) {
    std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// One player betting everything on 7 until the three goals are behind them.
Bytes solo_goals() {
    Bytes game_bytes = arguments({"solo"});
    double before = START_MONEY;
    for (int hit = 1; hit <= 10; ++hit) {
        // The retry prompt's key ends each round: the money is the new one from there on.
        game_bytes = winning_round(
            game_bytes,
            [](Bytes& bytes, int wait_ms) {
                bet(bytes, 7, true);
                spin(bytes, wait_ms);
                add(bytes, {' '});
            },
            [before] { return game.solo.money == before * payout_at(0).factor; });
        if (game_bytes.empty()) return {};
        before *= payout_at(0).factor;
    }
    return game_bytes;
}

// Two named players, both all in on 7, until both have passed the first goal.
Bytes pair_goal() {
    Bytes game_bytes = arguments({"A", "B"});
    double before = START_MONEY;
    for (int hit = 1; hit <= 4; ++hit) {
        game_bytes = winning_round(
            game_bytes,
            [](Bytes& bytes, int wait_ms) {
                bet(bytes, 7, true);
                bet(bytes, 7, true);
                spin(bytes, wait_ms);
                add(bytes, {' '});
            },
            [before] { return player(1).money == before * payout_at(0).factor; });
        if (game_bytes.empty()) return {};
        before *= payout_at(0).factor;
    }
    return game_bytes;
}

// One player whose first spin ends in the black hole, betting 100 yen.
Bytes solo_black_hole() {
    return winning_round(
        arguments({}),
        [](Bytes& bytes, int wait_ms) {
            bet(bytes, 20, false);
            spin(bytes, wait_ms);
            add(bytes, {' '});
        },
        [] { return game.outcome == Outcome::black_hole; });
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(argc, argv, "q7-make-corpus",
                                 "usage: q7-make-corpus DIR\n"
                                 "Writes the fuzzer's seed corpus of scripted games into DIR.\n",
                                 answered))
        return answered;
    if (argc != 2) {
        std::fprintf(stderr, "usage: q7-make-corpus DIR\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string here = ".";
    {
        // Proof files of the winning games land in a scratch folder, not in DIR.
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return 2;
        here = cwd;
    }
    if (folder[0] != '/') folder = here + "/" + folder;
    if (!enter_scratch_folder()) return 2;

    struct Seed {
        const char* name;
        Bytes bytes;
    };
    std::vector<Seed> seeds;

    // One player without a name: one round of 100 yen on 1, the next key plays on.
    Bytes round = arguments({});
    add(round, {'\r', '\r'});
    spin(round, 300);
    add(round, {'\r'});
    seeds.push_back({"solo_round", round});

    // One named player loses everything at once and the game ends.
    Bytes lost = arguments({"solo"});
    bet(lost, 1, true);
    spin(lost, 300);
    seeds.push_back({"solo_all_in", lost});

    // The quit question from each of the one-player prompts: no, then yes.
    Bytes quit = arguments({});
    add(quit, {0x1b, ' ', '5', 0x1b, 'x', '\r', 0x1b, '\r'});
    seeds.push_back({"solo_quit", quit});

    // HELP at every prompt, the period at the number prompt, BS, digits past the limit.
    Bytes help = arguments({"名前"});
    add(help,
        {')', ')', '3', '7', 0x08, 0x08, '3', '6', '9', '\r', ')', ')',  '9',  '9', '9', '9',
         '9', '9', '9', '9', '9',  '9',  '9', '9', '9', '9',  '9', 0x08, '\r', ')', ')', 0x1b});
    spin(help, 100);
    add(help, {')', 0x1b, 0x1b, 0x1b, '\r'});
    seeds.push_back({"solo_help", help});

    // The usage text, asked for twice over.
    seeds.push_back({"usage", arguments({"?"})});
    seeds.push_back({"usage_many", arguments({"a", "b", "c", "d", "e", "f", "g", "h", "i"})});

    // Three players named at the first round: typed, full-width with BS, default, random.
    Bytes three = arguments({"3"});
    add(three, {'A', 'b', '\r', 0x82, 0xA0, 0x82, 0xA2, 0x08, '\r', ' ', ' '});
    bet(three, 5, false);
    bet(three, 6, true);
    bet(three, 36, false);
    spin(three, 700);
    add(three, {' ', 0x1b, 'n', ')', ')', 0x1b, '\r'});
    seeds.push_back({"group_registration", three});

    // Eight named players, one round, then quit.
    Bytes eight = arguments({"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"});
    for (int p = 1; p <= 8; ++p) bet(eight, p * 4, p % 2 == 0);
    spin(eight, 400);
    add(eight, {0x1b, '\r'});
    seeds.push_back({"group_eight", eight});

    // Programmable keys at the prompts: every one of the 31 once.
    Bytes keys = arguments({});
    for (int k = 0; k < 31; ++k) add(keys, {0xFE, k});
    seeds.push_back({"programmable_keys", keys});

    // Hostile command lines: escape sequences, control bytes, cut UTF-8.
    Bytes hostile = {2, 7, 0x1b, '[', '2', 'J', 0x07, 0x01, 0x7f, 5, 0xE3, 0x81, 0xff, 0xC0, 0x80};
    bet(hostile, 2, false);
    seeds.push_back({"hostile_names", hostile});

    // Lead bytes cut short at a name prompt.
    Bytes cut = arguments({"2"});
    add(cut, {'a', 0x81, '\r', 0x82, 0x08, 0x08, 0x9f, 0x1b, 0xE0, ' ', '\r'});
    seeds.push_back({"group_cut_sjis", cut});

    Bytes goals = solo_goals();
    if (!goals.empty()) seeds.push_back({"solo_goals", goals});
    Bytes pair = pair_goal();
    if (!pair.empty()) seeds.push_back({"pair_goal", pair});
    Bytes hole = solo_black_hole();
    if (!hole.empty()) seeds.push_back({"solo_black_hole", hole});

    for (const Seed& seed : seeds) {
        if (!write(folder, seed.name, seed.bytes)) {
            std::fprintf(stderr, "q7-make-corpus: cannot write %s/%s\n", folder.c_str(), seed.name);
            return 1;
        }
        GameRun run = run_game_from_bytes(seed.bytes.data(), seed.bytes.size());
        std::printf("%-20s %5zu bytes, status %d, %ld of %ld keys taken, goal tiers %d %d %d\n",
                    seed.name, seed.bytes.size(), run.status, run.keys_taken, run.keys,
                    game.solo.goal_tier, player(1).goal_tier, player(2).goal_tier);
    }
    bool all = !goals.empty() && !pair.empty() && !hole.empty();
    if (!all) std::fprintf(stderr, "q7-make-corpus: a winning game was not found\n");
    return all ? 0 : 1;
}
