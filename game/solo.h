// The one-player game: round after round until the money is gone or the player quits.
#pragma once

[[noreturn]] void play_solo();

// Settles the round on the result cell 0..36: sets `outcome`, plays its tune and returns the
// working amount, the money with the payout added and the stake not yet taken off.
double settle_solo(int result);
