// The PC's screen drawn to a UTF-8 terminal: the cells that changed since the last frame go out
// as one string of bytes.
//
// Our 80x25 grid decides the layout, never the terminal's idea of character widths. Many
// full-width glyphs (○ ● ◎, the arrows, the line drawing) are "ambiguous" in Unicode and a
// terminal draws them one cell wide or two, by setting; so every two-cell glyph is drawn with
// its second cell blanked first, the cursor put on its first cell, and the cursor put
// explicitly before whatever comes next. Either way it lands in its column.
//
// Where the terminal's width is known, the line-drawing glyphs instead fill both cells as the
// PC's full-width ones did: a horizontal line as two, a corner as the corner and its arm ("┌─",
// "─┐"), so that frames and rules read as unbroken lines. Where ambiguous glyphs are one cell
// wide these are the Unicode glyphs; where they are two, a terminal draws a font's one-cell
// glyph in the two cells and the lines break at every cell, so the line drawing is the
// terminal's own (DEC special graphics, as curses draws its boxes), one cell wide and edge to
// edge, light lines only; where the terminal draws those two cells wide too (xterm with
// -cjk_width), each glyph is drawn as every two-cell glyph is.
//
// Every cell is drawn from the model, never from bytes the game wrote, so a name holding an
// escape sequence shows as characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The width a cursor position report tells after one ambiguous glyph written in column 1.
AmbiguousWidth ambiguous_width_from_column(int column);

// The frame that brings the terminal from `shown` to `model`, and `shown` up to date: the
// announcements first (black on black at their places), then every cell that differs, the
// cursor last. Empty when nothing changed. Drawn afresh, the whole terminal is black, the
// cells outside the PC's screen too. Wrapped in synchronized output where the terminal knows it.
void render_frame(ShownScreen& shown, const Console& model,
                  const std::vector<Announcement>& announcements, std::string& out);

// A short notice on a black screen, for a terminal (of `shown`'s size) too small to hold the
// PC's screen, wrapped to fit it: the size needed and the size there stay readable down to a
// few cells. The next frame draws everything afresh.
void render_too_small(ShownScreen& shown, std::string& out);

// The screen as the game left it, for the normal screen after the game: its rows down to the
// last that is not blank, the blank ones above included, in their colours on black, each glyph
// put in its column, the terminal's own colours after each row. Empty when the screen is blank.
std::string render_final_text(const Console& model, ColourMode mode);
