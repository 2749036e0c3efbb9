// The PC's screen as the page shows it: 640x400 palette indexes and the eight colours.
#pragma once

#include <vector>

#include "platform/console.h"

constexpr int WEB_SCREEN_WIDTH = 640;
constexpr int WEB_SCREEN_HEIGHT = 400;
constexpr int WEB_PALETTE_COLOURS = 8;

// The console's cells as pixels, one palette index each, row by row.
void web_render_screen(const Console& screen, std::vector<unsigned char>& pixels);
// RGB triples of the eight colours.
const unsigned char* web_palette();
