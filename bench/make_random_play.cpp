// q7-random-play: one game of random play as a q7-sim script, on standard output.
//
//   q7-random-play [--seed N] [--players N] [--rounds N] [--bold] [--lasting]
//
// The same options give the same script. Standard error says how the game went.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/help_and_version.h"
#include "bench/random_play.h"

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(
            argc, argv, "q7-random-play",
            "usage: q7-random-play [--seed N] [--players N] [--rounds N] [--bold]\n"
            "One game of random play as a q7-sim script, on standard output; the same options give "
            "the\n"
            "same script.\n",
            answered))
        return answered;
    RandomPlayOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // A value option given as the last word matches no branch below and ends in the usage
        // message.
        bool has_value = i + 1 < argc;
        if (word == "--bold") {
            options.bold = true;
        } else if (word == "--lasting") {
            options.lasting = true;
        } else if (has_value && word == "--seed") {
            // The increment steps over the value, so the loop does not read it as an option. Text
            // without digits gives seed 0.
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (has_value && word == "--players") {
            options.players = std::atoi(argv[++i]);
        } else if (has_value && word == "--rounds") {
            options.rounds = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: q7-random-play [--seed N] [--players N] [--rounds N] [--bold] "
                         "[--lasting]\n");
            return 2;
        }
    }
    // Checked once all words are read, so the order of options does not matter. It also refuses
    // words that atoi or atol read as 0, as in "--players x".
    if (options.players < 1 || options.players > 8 || options.rounds < 1) {
        std::fprintf(stderr, "q7-random-play: 1 to 8 players, at least one round\n");
        return 2;
    }
    // The whole game is played here, before the first byte of the script goes out.
    RandomPlay play = make_random_play(options);
    // Standard output carries the script alone, so it can be redirected straight into a file; the
    // summary goes to standard error.
    std::fwrite(play.script.data(), 1, play.script.size(), stdout);
    std::fprintf(stderr, "q7-random-play: %ld rounds, %ld keys, game status %d\n", play.rounds,
                 play.keys, play.status);
    // The exit status is 0 however the game ended; play.status appears only in the summary.
    return 0;
}
