// What the terminal host knows of the terminal: how it draws colours and ambiguous glyphs, and
// what it shows now, cell by cell. The renderer keeps it up to date with each frame; the pen,
// the line drawing and the terminal's modes read it.
#pragma once

#include <cstdint>

#include "platform/console.h"

enum ColourMode : std::uint8_t {
    COLOURS_256, // the fixed colours of the 256-colour cube: the same on every theme
    COLOURS_16,  // the bright ANSI colours, for terminals that know no more
};

// How wide the terminal draws East Asian ambiguous glyphs, as learnt at start-up.
enum AmbiguousWidth : std::uint8_t {
    AMBIGUOUS_UNKNOWN,
    AMBIGUOUS_NARROW,
    AMBIGUOUS_WIDE,
};

// How a two-cell line-drawing glyph was drawn as two one-cell glyphs.
enum LineSplit : std::uint8_t {
    SPLIT_NONE,         // not split: drawn as every two-cell glyph is
    SPLIT_STROKE_LEFT,  // the glyph in the first cell, its right arm (or a blank) in the second
    SPLIT_STROKE_RIGHT, // its left arm (or a blank) in the first cell, the glyph in the second
};

// What the terminal shows, as far as we know.
struct ShownScreen {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    bool known = false; // false: draw everything afresh
    // Cells whose terminal contents differ from `cells` (an announcement went over them).
    bool stale[SCREEN_ROWS][SCREEN_COLUMNS] = {};
    int fg = -1, bg = -1;                             // colours in effect, -1 when not known
    int row = 0;                                      // cursor row, 0 when not known
    int column = 0;                                   // cursor column, 0 when not known
    int cursor_shown = -1;                            // 1 shown, 0 hidden, -1 not known
    int columns = SCREEN_COLUMNS, rows = SCREEN_ROWS; // the terminal's size
    bool synchronized = false; // the terminal said it knows synchronized output (mode 2026)
    ColourMode mode = COLOURS_256;
    AmbiguousWidth ambiguous = AMBIGUOUS_UNKNOWN;
    AmbiguousWidth line_set = AMBIGUOUS_UNKNOWN;       // the same for its line-drawing set's lines
    LineSplit split[SCREEN_ROWS][SCREEN_COLUMNS] = {}; // at the first cell of each glyph
    bool graphics = false; // the line-drawing set in place of ASCII (never between frames)
};
