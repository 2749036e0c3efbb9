/*
 * Reads the texts standing in the screen's cells, pairs each with its form and lays the pairs out
 * on a page. screen_key turns cells into UTF-8 lines and asks form_of_text for each; key_page
 * draws those lines through put_text, which goes the other way, from UTF-8 to Shift_JIS cells.
 * Nothing is kept between calls.
 */
#include "hosts/catalogue/screen_key.h"

#include <cstdint>

#include "platform/sjis.h"

namespace {

// Rows and columns count from 1, both ends included, hence the - 1 where cells are indexed.
constexpr int KEY_TOP = 3, KEY_BOTTOM = 20;
struct Span {
    int left, right;
};
// The goal ladder and the money column; the ring, whose inside holds one player's bet; the
// legend and the players' bets.
constexpr Span KEY_SPANS[] = {{1, 20}, {21, 60}, {61, 80}};

// What is drawing, not text: line drawing, the ring's cells and ball, its arrows, the empty
// number window. Each stands as a blank between texts.
bool is_drawing(char32_t ch) {
    return (ch >= 0x2500 && ch <= 0x257F) || ch == U'○' || ch == U'●' || ch == U'◎' ||
           (ch >= 0x2190 && ch <= 0x2193) || ch == U'・';
}

// Kana and kanji: a text with none (a cell's number, a player's money) the key leaves out.
bool is_japanese(char32_t ch) {
    return (ch >= 0x3040 && ch <= 0x30FF) || (ch >= 0x4E00 && ch <= 0x9FFF) ||
           (ch >= 0xFF66 && ch <= 0xFF9F);
}

} // namespace

std::vector<KeyLine> screen_key(const Console& screen, const TextForm& form) {
    std::vector<KeyLine> key;
    for (const Span& span : KEY_SPANS) {
        for (int row = KEY_TOP; row <= KEY_BOTTOM; ++row) {
            std::string text;
            int first = 0;
            bool japanese = false, blank = false;
            for (int column = span.left; column <= span.right; ++column) {
                const Cell& cell = screen.cells[row - 1][column - 1];
                // The left half has already given the whole glyph; reading the right half too
                // would double it.
                if (cell.part == CELL_RIGHT) continue;
                const char32_t ch = cell_glyph(cell);
                if (ch == U' ' || is_drawing(ch)) {
                    // A blank is only noted here and written before the next glyph, so runs fold
                    // into one and none leads or trails: in the left stretch, two blanks, 持, a
                    // line, 金 gives "持 金" with first at 3.
                    blank = !text.empty();
                    continue;
                }
                if (blank) text += ' ';
                blank = false;
                if (text.empty()) first = column;
                text += utf8_encode(ch);
                japanese |= is_japanese(ch);
            }
            if (!japanese) continue;
            FormedText formed = form_of_text(form, text);
            key.push_back({first, row, text, formed.text, formed.complete});
        }
    }
    return key;
}

void put_text(Console& page, int column, int row, std::string_view utf8, int colour) {
    if (row < 1 || row > SCREEN_ROWS) return;
    const std::string sjis = utf8_to_sjis(utf8);
    Cell* cells = page.cells[row - 1];
    int at = column - 1;
    for (std::size_t i = 0; i < sjis.size() && at < SCREEN_COLUMNS; ++i) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        const auto colour_byte = static_cast<std::uint8_t>(colour);
        if (sjis_is_lead(byte) && i + 1 < sjis.size()) {
            const auto code =
                static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(sjis[++i]));
            // A full-width character needs both cells: with one column left the text ends here
            // rather than show half of it.
            if (at + 1 >= SCREEN_COLUMNS) break;
            cells[at++] = {code, CELL_LEFT, colour_byte, false};
            cells[at++] = {code, CELL_RIGHT, colour_byte, false};
        } else if (byte >= 0x20 && byte != 0x7F) {
            cells[at++] = {byte, CELL_SINGLE, colour_byte, false};
        }
    }
}

// `page` must be another Console than `screen`, since it is cleared before the screen is read.
void key_page(const Console& screen, const TextForm& form, Console& page) {
    for (auto& row : page.cells)
        for (Cell& cell : row) cell = Cell{};
    page.cursor_visible = false;
    page.function_line_visible = false;
    const std::string heading =
        std::string("Key to the screen (") + SCREEN_KEY_NAME + ": back to the game)";
    put_text(page, 2, 1, heading, COLOUR_CYAN);
    int row = 3;
    for (const KeyLine& line : screen_key(screen, form)) {
        if (row > SCREEN_ROWS) break;
        put_text(page, 2, row, line.shown, COLOUR_WHITE);
        // Written second, so the form covers a shown text that runs past its 22 columns (2 to 23).
        put_text(page, 24, row, line.formed, COLOUR_YELLOW);
        ++row;
    }
}
