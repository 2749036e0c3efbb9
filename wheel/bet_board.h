// The marks that show a round's bets round the ring.
#pragma once

// Arrow, bet text and (several players) the player's line for the number just accepted.
void show_bet(int number);
// Blanks the bet text in the ring's middle for the next player's; the cursor stays.
void clear_bet_text();
