// The game for two to eight players.
#pragma once

// Rounds until nobody has money left or a player quits; never returns.
[[noreturn]] void play_group();
// Pays or takes every player's stake against the result cell 0..36 (0: the black hole), then
// writes the result, the money summary and everyone's money.
void settle_group(int result);
