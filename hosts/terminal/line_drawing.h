// The PC's line drawing on a terminal whose width for it is known: each two-cell glyph split
// over its two cells so that frames and rules read as unbroken lines.
#pragma once

#include <string>

#include "hosts/terminal/renderer.h"
#include "platform/console.h"

using Splits = LineSplit[SCREEN_ROWS][SCREEN_COLUMNS];

bool is_line_glyph(char32_t glyph);

// How each line-drawing glyph of the screen is split over its two cells: SPLIT_NONE everywhere
// while the width is not known.
void line_splits(const Console& model, AmbiguousWidth ambiguous, Splits& splits);

// The two one-cell texts of a split line-drawing glyph: Unicode glyphs, or with `graphics`
// characters of the terminal's line-drawing set (or blanks).
struct SplitTexts {
    std::string first, second;
};
SplitTexts split_texts(char32_t glyph, LineSplit split, bool graphics);
