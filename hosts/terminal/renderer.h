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

#include <string>
#include <vector>

#include "hosts/terminal/shown_screen.h"
#include "platform/console.h"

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
