// The wheel on the screen: 37 cells round the middle of the screen, cell 0 the black hole.
#pragma once

struct CellPosition {
    int column, row;
};

// Where each cell stands, by cell number; the left column of its full-width glyph.
extern const CellPosition RING_CELLS[37];
// Where the ball rests between spins, two rows below cell 0; no cell.
constexpr CellPosition BALL_REST_POSITION = {39, 7};

// Clears the screen and paints the banner, the empty ring, the resting ball and the number
// window; current_player becomes 0.
void draw_ring();
// The cell's own glyph in the current colour.
void draw_cell(int cell);
// The ball on the cell, in red; the colour is white again afterwards.
void draw_ball(int cell);
// The cell's label in the number window; the cursor ends just behind it at (42,14).
void show_cell_label(int cell);
