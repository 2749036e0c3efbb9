// The PC's screen as the page shows it: the shared renderer's 640x400 dots, each a palette
// index, and its eight colours as RGB triples.
#pragma once

#include "hosts/pixels/pixels.h"

constexpr int WEB_PALETTE_COLOURS = 8;

// RGB triples of the eight colours, in the order of the palette indexes.
const unsigned char* web_palette();
