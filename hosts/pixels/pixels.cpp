#include "hosts/pixels/pixels.h"

#include "hosts/pixels/font.h"

namespace {

// Draws `columns` (8 or 16) dots of a glyph, starting at dot `first` of its rows, into the
// cell at x, y in the cell's colours.
void draw_glyph_part(const Glyph& glyph, int first, const Cell& cell, int x, int y,
                     PixelImage& image) {
    std::uint8_t colour = cell.colour & 7;
    std::uint8_t ink = cell.reverse ? std::uint8_t{COLOUR_BLACK} : colour;
    std::uint8_t paper = cell.reverse ? colour : std::uint8_t{COLOUR_BLACK};
    for (int dy = 0; dy < CELL_HEIGHT; ++dy) {
        std::uint16_t bits = static_cast<std::uint16_t>(glyph.rows[dy] << first);
        std::uint8_t* out = &image.index[y + dy][x];
        for (int dx = 0; dx < CELL_WIDTH; ++dx) out[dx] = (bits & (0x8000 >> dx)) ? ink : paper;
    }
}

} // namespace

void render_row(const Console& console, int row, PixelImage& image) {
    const Cell* cells = console.cells[row - 1];
    int y = (row - 1) * CELL_HEIGHT;
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
        const Cell& cell = cells[c];
        int x = c * CELL_WIDTH;
        if (cell.part != CELL_RIGHT) {
            // A character, or the left half of a two-byte one: each half is drawn in its own
            // cell's colours, and a left half in the last column shows what fits.
            draw_glyph_part(font_glyph(cell.code), 0, cell, x, y, image);
        } else {
            // The right half of the character begun in the cell before; a right half whose
            // left half was overwritten shows as a blank.
            bool paired = c > 0 && cells[c - 1].part == CELL_LEFT && cells[c - 1].code == cell.code;
            if (paired)
                draw_glyph_part(font_glyph(cell.code), CELL_WIDTH, cell, x, y, image);
            else
                draw_glyph_part(font_glyph(' '), 0, cell, x, y, image);
        }
    }
}

void render_screen(const Console& console, PixelImage& image) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) render_row(console, row, image);
}

void image_to_rgba(const PixelImage& image, std::uint8_t* rgba) {
    for (int y = 0; y < PIXEL_HEIGHT; ++y) {
        for (int x = 0; x < PIXEL_WIDTH; ++x) {
            const Rgb& c = PALETTE[image.index[y][x]];
            *rgba++ = c.r;
            *rgba++ = c.g;
            *rgba++ = c.b;
            *rgba++ = 0xFF;
        }
    }
}
