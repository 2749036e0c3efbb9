/*
 * Walks one row of the emulated screen cell by cell and gives it as text, either its characters or
 * its colours.
 */
#include "hosts/headless/screen_dump.h"

#include "platform/console.h"
#include "platform/sjis.h"

std::string screen_row_text(int row) {
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = cell_at(column, row);
        if (cell.part == CELL_LEFT) {
            text += utf8_encode(cell_glyph(cell));
            ++column; // the right half is part of the same character
        } else if (cell.part == CELL_RIGHT) {
            // A right half met here has no left half before it; a blank keeps the later columns in
            // place.
            text += ' ';
        } else {
            text += utf8_encode(cell_glyph(cell));
        }
    }
    return text;
}

std::string screen_row_colours(int row) {
    static constexpr char LETTERS[] = "KBGCRMYW";
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = cell_at(column, row);
        // The mask keeps the index within the eight letters: 9 reads as 1, B.
        char letter = LETTERS[cell.colour & 7];
        text += cell.reverse ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    return text;
}
