// The PC's character generator: the dots of every character the console can hold.
//
// The tables are generated at build time from the Shinonome 16-dot fonts (public domain) by
// scripts/make_font_table.py. `font_glyph` is the one way in: it also draws the PC's own
// line-drawing codes from their line segments, and a box for a code the font lacks.
#pragma once

#include <cstdint>

// Generated tables. A half-width glyph row has bit 7 as its leftmost dot, a full-width one
// bit 15.
extern const std::uint8_t FONT_HALF_ROWS[256][16];
extern const bool FONT_HALF_PRESENT[256];
extern const int FONT_WIDE_COUNT;
extern const std::uint16_t FONT_WIDE_CODES[]; // sorted Shift-JIS codes
extern const std::uint16_t FONT_WIDE_ROWS[][16];

constexpr int GLYPH_HEIGHT = 16;

// One character's dots: 8 wide for a one-byte code, 16 for a two-byte one. Bit 15 of each
// row is the leftmost dot either way.
struct Glyph {
    std::uint16_t rows[GLYPH_HEIGHT];
    int width;
    bool found; // false: the font lacks the character and `rows` hold the box drawn instead
};

// The glyph of a one-byte code (below 0x100) or of a two-byte code (lead << 8 | trail).
Glyph font_glyph(std::uint16_t code);
