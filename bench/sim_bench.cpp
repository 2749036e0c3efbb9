// What a round of the headless game costs: long random play for one and for eight players
// (bench/random_play.h), played again in-process as q7-sim plays a script without options,
// in rounds per CPU second beside a fixed CPU loop timed in the same run (its ratio is what
// compares across machines and loads), and in instructions per round under valgrind's
// callgrind where valgrind is installed.
//
//   sim-bench [--runs N] [--solo-rounds N] [--group-rounds N] [--no-valgrind]
//
// The play is made first, by seeds 1, 2, ... until the rounds are there (a game that ends
// early, broke, is followed by the next seed's); only playing it again is timed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "apps/help_and_version.h"
#include "base/state.h"
#include "bench/random_play.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "platform/sjis.h"
#include "wheel/title.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define COUNT_INSTRUCTIONS 1
#else
#define COUNT_INSTRUCTIONS 0
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

struct Config {
    const char* name;
    int players;
    long rounds;
};

struct Games {
    std::vector<RandomPlay> plays;
    long rounds = 0;
};

Games make_games(int players, long rounds) {
    Games games;
    for (std::uint32_t seed = 1; games.rounds < rounds; ++seed) {
        RandomPlayOptions options;
        options.seed = seed;
        options.players = players;
        options.rounds = rounds - games.rounds;
        games.plays.push_back(make_random_play(options));
        games.rounds += games.plays.back().rounds;
    }
    return games;
}

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The fixed loop: a chain of 64-bit multiply-adds that no compiler shortens.
constexpr long LOOP_ITERATIONS = 40'000'000;
double loop_rate() {
    const double start = cpu_seconds();
    volatile std::uint64_t sink = 0;
    std::uint64_t x = 88172645463325252ULL, mix = 0;
    for (long i = 0; i < LOOP_ITERATIONS; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        mix ^= x >> 29;
    }
    sink = mix;
    (void)sink;
    return static_cast<double>(LOOP_ITERATIONS) / (cpu_seconds() - start);
}

// Plays every game again from its script; the CPU seconds the games took. Under callgrind, only
// the games are counted.
double replay_games(const Games& games) {
    double spent = 0;
    for (const RandomPlay& play : games.plays) {
        HeadlessHost host(play.clock);
        host.set_keep_records(false);
        std::string error;
        ScriptSetup setup;
        if (!load_script(play.script, host, error, nullptr, &setup)) {
            std::fprintf(stderr, "sim-bench: a script of its own fails: %s\n", error.c_str());
            std::exit(1);
        }
        std::vector<std::string> arguments;
        for (const std::string& argument : play.arguments)
            arguments.push_back(utf8_to_sjis(argument));
        game = GameState{};
        title_state() = TitleState{};
        const double start = cpu_seconds();
        CALLGRIND_TOGGLE_COLLECT;
        const int status = run_headless(host, [&arguments] { program_start(arguments); });
        CALLGRIND_TOGGLE_COLLECT;
        spent += cpu_seconds() - start;
        set_host(nullptr);
        if (status != play.status || static_cast<long>(host.keys_delivered()) != play.keys) {
            std::fprintf(stderr, "sim-bench: a game played again went another way\n");
            std::exit(1);
        }
    }
    return spent;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool valgrind_found() {
    return COUNT_INSTRUCTIONS && std::system("valgrind --version >/dev/null 2>&1") == 0;
}

// Instructions per round of the replay alone, counted by callgrind in a child of this program.
double instructions_per_round(const Config& config, long rounds) {
    char out[] = "/tmp/sim-bench-callgrind.XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0) return -1;
    close(fd);
    const std::string command = "valgrind --tool=callgrind --collect-atstart=no "
                                "--callgrind-out-file=" +
                                std::string(out) + " /proc/" + std::to_string(getpid()) +
                                "/exe --count-only " + std::to_string(config.players) + " " +
                                std::to_string(rounds) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    double total = -1;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);)
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    std::remove(out);
    if (status != 0 || total < 0) return -1;
    return total / static_cast<double>(rounds);
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(
            argc, argv, "sim-bench",
            "usage: sim-bench [--runs N] [--solo-rounds N] [--group-rounds N] [--no-valgrind]\n"
            "What a round of the headless game costs, in rounds per CPU second and instructions.\n",
            answered))
        return answered;
    int runs = 10;
    long solo_rounds = 10'000, group_rounds = 3'000;
    bool use_valgrind = true;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool has_value = i + 1 < argc;
        if (word == "--count-only" && i + 2 < argc) {
            // The child that callgrind counts: one replay of the given play.
            const Games games = make_games(std::atoi(argv[i + 1]), std::atol(argv[i + 2]));
            replay_games(games);
            return 0;
        }
        if (word == "--no-valgrind") {
            use_valgrind = false;
        } else if (has_value && word == "--runs") {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (has_value && word == "--solo-rounds") {
            solo_rounds = std::max(1L, std::atol(argv[++i]));
        } else if (has_value && word == "--group-rounds") {
            group_rounds = std::max(1L, std::atol(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: sim-bench [--runs N] [--solo-rounds N] "
                                 "[--group-rounds N] [--no-valgrind]\n");
            return 2;
        }
    }
    const Config configs[] = {{"one player", 1, solo_rounds}, {"eight players", 8, group_rounds}};
    const bool count_asked = use_valgrind;
    use_valgrind = use_valgrind && valgrind_found();

    std::printf("q7-sim's game in-process, %d runs; the fixed loop is %ld multiply-adds\n", runs,
                LOOP_ITERATIONS);
    for (const Config& config : configs) {
        const Games games = make_games(config.players, config.rounds);
        long keys = 0;
        for (const RandomPlay& play : games.plays) keys += play.keys;
        std::vector<double> rates, loops, ratios;
        for (int run = 0; run < runs; ++run) {
            const double before = loop_rate();
            const double seconds = replay_games(games);
            const double after = loop_rate();
            const double rate = static_cast<double>(games.rounds) / seconds;
            const double loop = (before + after) / 2;
            rates.push_back(rate);
            loops.push_back(loop);
            ratios.push_back(rate / (loop / 1e6));
        }
        std::printf("%s: %ld rounds in %zu games, %ld keys\n", config.name, games.rounds,
                    games.plays.size(), keys);
        std::printf("  rounds per CPU second: median %.0f, best %.0f, worst %.0f\n", median(rates),
                    *std::max_element(rates.begin(), rates.end()),
                    *std::min_element(rates.begin(), rates.end()));
        std::printf("  fixed loop: median %.0f M iterations per CPU second\n", median(loops) / 1e6);
        std::printf("  rounds per million loop iterations: median %.1f\n", median(ratios));
        if (use_valgrind) {
            // A tenth of the rounds: callgrind runs some fifty times slower.
            const long counted = std::max(1L, config.rounds / 10);
            const double per_round = instructions_per_round(config, counted);
            if (per_round > 0)
                std::printf("  instructions per round (callgrind, %ld rounds): %.0f\n", counted,
                            per_round);
            else
                std::printf("  instructions per round: callgrind did not run\n");
        }
        std::fflush(stdout);
    }
    if (count_asked && !use_valgrind)
        std::printf("instructions per round: no valgrind (or its headers) here\n");
    return 0;
}
