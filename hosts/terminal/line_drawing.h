// The PC's line drawing on a terminal whose width for it is known: each two-cell glyph split
// over its two cells so that frames and rules read as unbroken lines.
#pragma once

#include <string>

#include "hosts/terminal/shown_screen.h"
#include "platform/console.h"

using Splits = LineSplit[SCREEN_ROWS][SCREEN_COLUMNS];

bool is_line_glyph(char32_t glyph);

// Whether the screen's line drawing is split over the cells of each glyph on the terminal
// `shown` stands for: where the width is known, and where ambiguous glyphs are wide, its
// line-drawing set is known to be one cell wide.
bool lines_split(const ShownScreen& shown);
// Whether they are split into characters of the terminal's line-drawing set.
bool lines_from_set(const ShownScreen& shown);

// How each line-drawing glyph of the screen is split over its two cells: SPLIT_NONE everywhere
// where lines are not split.
void line_splits(const Console& model, const ShownScreen& shown, Splits& splits);

// The two one-cell texts of a split line-drawing glyph: Unicode glyphs, or with `graphics`
// characters of the terminal's line-drawing set (or blanks).
struct SplitTexts {
    std::string first, second;
};
SplitTexts split_texts(char32_t glyph, LineSplit split, bool graphics);
