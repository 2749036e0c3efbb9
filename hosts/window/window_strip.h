// The window's strip below the PC's screen: the subtitles (hosts/catalogue/subtitles.h) in the
// PC's own font, white on black, one 16-dot row a line, so that they read as the screen does
// and never cover it.
#pragma once

#include <string>
#include <vector>

#include "hosts/pixels/pixels.h"

constexpr int STRIP_ROWS = 3;
constexpr int STRIP_DOTS = STRIP_ROWS * CELL_HEIGHT;

// Draws `lines` (UTF-8, at most 80 columns each) into the first rows of `image`, the newest
// last at the strip's bottom; the strip's other rows go black.
void render_strip(const std::vector<std::string>& lines, PixelImage& image);
