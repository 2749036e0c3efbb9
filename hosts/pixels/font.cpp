#include "hosts/pixels/font.h"

#include <algorithm>

namespace {

// The PC's own line-drawing codes, which the JIS font does not hold. Each is drawn from
// segments through the middle dot (row 7, column 7, where the font's own frame lines run), so
// that neighbouring cells join into unbroken frames and rules.
enum Segment : std::uint8_t { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8 };

struct LineCode {
    std::uint16_t code;
    std::uint8_t segments;
};

constexpr LineCode LINE_CODES[] = {
    {0x86A2, LEFT | RIGHT}, // horizontal
    {0x86A4, UP | DOWN},    // vertical
    {0x86AE, RIGHT | DOWN}, // top-left corner
    {0x86B2, LEFT | DOWN},  // top-right corner
    {0x86B6, RIGHT | UP},   // bottom-left corner
    {0x86BA, LEFT | UP},    // bottom-right corner
};

constexpr int LINE_ROW = 7;
constexpr int LINE_COLUMN = 7; // from the left

Glyph line_glyph(std::uint8_t segments) {
    Glyph g{{}, 16, true};
    constexpr std::uint16_t column_bit = 0x8000 >> LINE_COLUMN;
    std::uint16_t across = 0;
    if (segments & LEFT) across |= static_cast<std::uint16_t>(~(column_bit - 1));      // 0..7
    if (segments & RIGHT) across |= static_cast<std::uint16_t>((column_bit << 1) - 1); // 7..15
    g.rows[LINE_ROW] = across;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        if (((segments & UP) && y <= LINE_ROW) || ((segments & DOWN) && y >= LINE_ROW))
            g.rows[y] |= column_bit;
    }
    return g;
}

// A character the font lacks is a hollow box, never nothing.
Glyph missing_glyph(int width) {
    Glyph g{{}, width, false};
    std::uint16_t edge = width == 8 ? 0x7E00 : 0x7FFE; // a dot in from each side
    std::uint16_t sides = width == 8 ? 0x4200 : 0x4002;
    g.rows[1] = g.rows[14] = edge;
    for (int y = 2; y < 14; ++y) g.rows[y] = sides;
    return g;
}

} // namespace

Glyph font_glyph(std::uint16_t code) {
    if (code < 0x100) {
        if (!FONT_HALF_PRESENT[code]) return missing_glyph(8);
        Glyph g{{}, 8, true};
        for (int y = 0; y < GLYPH_HEIGHT; ++y)
            g.rows[y] = static_cast<std::uint16_t>(FONT_HALF_ROWS[code][y] << 8);
        return g;
    }
    for (const LineCode& line : LINE_CODES)
        if (line.code == code) return line_glyph(line.segments);
    const std::uint16_t* end = FONT_WIDE_CODES + FONT_WIDE_COUNT;
    const std::uint16_t* at = std::lower_bound(FONT_WIDE_CODES, end, code);
    if (at == end || *at != code) return missing_glyph(16);
    Glyph g{{}, 16, true};
    std::copy(FONT_WIDE_ROWS[at - FONT_WIDE_CODES], FONT_WIDE_ROWS[at - FONT_WIDE_CODES] + 16,
              g.rows);
    return g;
}
