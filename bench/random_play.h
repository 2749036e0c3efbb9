// Long random play, as a careless player at the keyboard would type it: numbers and stakes
// (now and then refused), HELP and back, the quit question answered no, function keys and
// cursor keys where they mean nothing, the ball run for a random while before SPACE, all-in
// stakes and broke players.
//
// The keys are chosen while the real game runs on the headless host, by what its screen asks
// for, and kept as a q7-sim script (clock, args, then every key with its wait), so that the
// same game plays again from the script alone, in q7-sim or in-process.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct RandomPlayOptions {
    std::uint32_t seed = 1;
    int players = 1;   // 1..8
    long rounds = 100; // spins to play before quitting; the game may end sooner
    // Bold play: bigger stakes and more all-in bets (games end sooner, by money), more
    // mistakes, and `screen` items now and then, for comparing runs rather than timing them.
    bool bold = false;
    // Stakes of 1 yen and never all in, so that a game lasts the rounds asked for (a long
    // session for measuring memory).
    bool lasting = false;
};

struct RandomPlay {
    std::time_t clock = 0;
    std::vector<std::string> arguments; // the game's, UTF-8
    std::string script;                 // a q7-sim script that plays this game
    long rounds = 0;                    // spins the game played
    long keys = 0;
    int status = 0; // how the game ended on the way: 1 by itself (a quit, or broke)
};

// Plays one game (status 1 when it ends by itself, as it does unless the player is still
// stuck somewhere the driver cannot read; then 3).
RandomPlay make_random_play(const RandomPlayOptions& options);
