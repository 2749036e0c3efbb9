// The ring as the terminal benchmark draws it, with the game's own pieces (the cells, the ball,
// the number window and the legend).
#pragma once

// `text` (Shift-JIS) at column, row in `colour`, straight to the screen.
void put(int column, int row, int colour, const char* text);

// The ring as a round shows it before the start: the ring, the legend and the bottom lines.
void draw_ring_screen();
// One move of the ball as the spin makes it onto `cell`.
void move_ball(int cell);
