// How the renderer puts characters on the terminal: colours, absolute cursor moves, glyphs of
// one cell and of two, the whole terminal painted black, a frame wrapped in synchronized
// output. The pen is the part of `ShownScreen` that follows the terminal's colours and cursor.
#pragma once

#include <string>

#include "hosts/terminal/shown_screen.h"
#include "platform/console.h"

constexpr int ANY_COLOUR = -1; // a blank shows no foreground

extern const char CURSOR_HIDE[];
extern const char CURSOR_SHOW[];

struct Style {
    int fg, bg;
};

// Whether the colours in effect already show `want`.
bool pen_style_fits(const Style& want, int fg, int bg);
void pen_style(std::string& out, ShownScreen& shown, const Style& want);
// Absolute positions only (CUP, which every terminal knows), or nothing when the cursor is
// known to be there already.
void pen_move(std::string& out, ShownScreen& shown, int row, int column);
void pen_narrow(std::string& out, ShownScreen& shown, const std::string& glyph);
// The column after a two-cell glyph depends on the terminal's width setting: not known.
void pen_wide(std::string& out, ShownScreen& shown, const std::string& glyph);
// The terminal's line-drawing set (DEC special graphics) in place of ASCII, or ASCII again:
// for the lines alone, not even for the blanks between them, which mlterm draws as boxes where
// they go over a two-cell glyph.
void pen_charset(std::string& out, ShownScreen& shown, bool graphics);

Style cell_style(const Cell& cell);
int cell_background(const Cell& cell);
// The cell's character in UTF-8; a byte that is no character as '?'.
std::string glyph_text(const Cell& cell);
// Whether the cells at `c` and `c + 1` of row `r` (from 0) are one two-cell glyph.
bool pair_at(const Console& model, int r, int c);

// The whole terminal black, as the PC's screen is.
void paint_black(std::string& out, ShownScreen& shown);
// A frame in synchronized output, where the terminal said it knows it.
void wrap_synchronized(const ShownScreen& shown, const std::string& body, std::string& out);
