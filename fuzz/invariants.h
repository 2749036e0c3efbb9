// What must hold between any two keys of any game, whatever the keys: the fuzzer and the
// soak run check it at every key the game asks for.
#pragma once

#include <string>

struct InvariantWatch {
    double money[9] = {}; // slot 0: the one-player game; 1..8 the players
    double stake[9] = {};
    int goal_tier[9] = {};
    bool seen = false;
    long checks = 0;
    long money_changes = 0;
};

// Empty when everything holds, else what broke.
std::string check_invariants(InvariantWatch& watch);
