// Whose turn it is, as a host that lets several devices type may read it: the game's state
// seen through a window that changes nothing. The game knows nothing of devices; a host asks
// this between keys and decides for itself whose keys it takes.
#pragma once

#include "base/state.h"

struct TurnView {
    int player_count = 0; // 0 until the command line is read; 1 for the one-player game
    int asked = 0;        // 1..player_count: the player the game waits on; 0 before any
    // Each player's name as the game holds it (Shift-JIS), "" while it is not registered.
    const char* names[MAX_PLAYERS] = {};
};

TurnView turn_view();
