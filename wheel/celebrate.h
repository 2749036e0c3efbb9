// The pictures played when a player reaches a money goal.
#pragma once

// Several players: seventeen flashing frames on the cursor's row, with a melody.
void celebrate_rows();
// One player: the screen filled with `glyph`, then 2,400 of them in random colours.
void celebrate_confetti(const char* glyph);
