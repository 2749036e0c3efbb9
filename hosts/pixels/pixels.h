// The PC's text screen as the PC showed it: 640x400 dots, 80x25 cells of 8x16, full-width
// characters 16x16, eight digital colours.
//
// A pure function of the console's cells: no window, no clock, standard C++ only, so that the
// window, the pictures of q7-sim and a web page all show the same dots.
//
//   PixelImage image;
//   render_screen(console(), image);      // image.index[y][x] is 0..7
//   image_to_rgba(image, bytes);          // or PALETTE[index] for the colour
#pragma once

#include <cstdint>

#include "platform/console.h"

constexpr int PIXEL_WIDTH = 640;
constexpr int PIXEL_HEIGHT = 400;
constexpr int CELL_WIDTH = PIXEL_WIDTH / SCREEN_COLUMNS; // 8
constexpr int CELL_HEIGHT = PIXEL_HEIGHT / SCREEN_ROWS;  // 16

struct Rgb {
    std::uint8_t r, g, b;
};

// The eight colours at the PC's full intensity, in the order of the colour numbers.
constexpr Rgb PALETTE[8] = {
    {0x00, 0x00, 0x00}, // black
    {0x00, 0x00, 0xFF}, // blue
    {0x00, 0xFF, 0x00}, // green
    {0x00, 0xFF, 0xFF}, // cyan
    {0xFF, 0x00, 0x00}, // red
    {0xFF, 0x00, 0xFF}, // magenta
    {0xFF, 0xFF, 0x00}, // yellow
    {0xFF, 0xFF, 0xFF}, // white
};

// One palette index (0..7) per dot, row by row from the top left.
struct PixelImage {
    std::uint8_t index[PIXEL_HEIGHT][PIXEL_WIDTH];
};

// Draws every cell: its glyph in its colour on black, or black on its colour when reversed.
// Text in black is invisible (the PC's secret text); the cursor and the function-key line are
// not drawn (the game hides both while it runs).
void render_screen(const Console& console, PixelImage& image);

// Draws one row of cells (1..25) only: what a ball move changes costs one row.
void render_row(const Console& console, int row, PixelImage& image);

// The image as R, G, B, A bytes, 640 * 400 * 4 of them.
void image_to_rgba(const PixelImage& image, std::uint8_t* rgba);
