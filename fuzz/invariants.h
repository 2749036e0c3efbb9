// What must hold between any two keys of any game, whatever the keys: the fuzzer and the
// soak run check it at every key the game asks for.
//
// - Every player's money is a whole number of yen, never negative; a slot outside the game
//   holds nothing.
// - Money moves only as a round's rules move it. One player: by the outcome of the round
//   (the stake lost, or 1, 4 or 9 stakes won), or to the black hole's 100 yen. Several
//   players: all at once, as one result cell 0..36 pays or takes every stake, broke players
//   left out, or every player left with 100 yen by the black hole.
// - A stake when it is set is a whole number from 1 yen to the money held; a bet number is 0
//   (none yet) or 1..36.
// - Goal tiers stay within 0..3 and never fall; a tier is only held with money that reached
//   its goal, and a goal reached is awarded before the money moves again.
// - Names are whole Shift-JIS characters of at most 16 bytes.
// - The cursor is on the screen; every cell is a whole character, a two-byte one a lead and a
//   trail byte over two columns.
#pragma once

#include <string>

struct InvariantWatch {
    // slot 0: the one-player game; 1..8 the players
    double money[9] = {};
    double most_money[9] = {}; // the most seen: what backs a goal tier
    double stake[9] = {};
    int bet_number[9] = {};
    int goal_tier[9] = {};
    bool in_game[9] = {};
    bool seen = false;
    long checks = 0;
    long money_changes = 0;
    long rounds_settled = 0;
    long black_holes = 0;
    long goals_awarded = 0;
};

// Empty when everything holds, else what broke.
std::string check_invariants(InvariantWatch& watch);
