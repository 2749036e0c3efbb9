#include "hosts/web/web_text.h"

#include "platform/sjis.h"

std::string web_row_text(const Console& screen, int row) {
    std::string text;
    std::size_t seen_end = 0; // the length up to the last character that is not a blank
    const Cell* cells = screen.cells[row - 1];
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        const Cell& cell = cells[column];
        // The right half of a two-byte character is part of the one on its left; one standing
        // alone (its left half overwritten) shows nothing.
        if (cell.part == CELL_RIGHT) {
            if (column == 0 || cells[column - 1].part != CELL_LEFT) text += ' ';
            continue;
        }
        char32_t glyph = cell.colour == COLOUR_BLACK ? U' ' : cell_glyph(cell);
        bool blank = glyph == U' ' || glyph == U'\u3000';
        text += utf8_encode(glyph);
        if (!blank) seen_end = text.size();
    }
    text.resize(seen_end);
    return text;
}
