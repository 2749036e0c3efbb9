#include "hosts/catalogue/screen_key.h"

#include "platform/sjis.h"

namespace {

constexpr int KEY_TOP = 3, KEY_BOTTOM = 20;
struct Span {
    int left, right;
};
constexpr Span KEY_SPANS[] = {{1, 20}, {61, 80}};

bool is_line_drawing(char32_t ch) {
    return ch >= 0x2500 && ch <= 0x257F;
}

// Kana and kanji: a text with none is a number or a name the key has nothing to say about.
bool is_japanese(char32_t ch) {
    return (ch >= 0x3040 && ch <= 0x30FF) || (ch >= 0x4E00 && ch <= 0x9FFF) ||
           (ch >= 0xFF66 && ch <= 0xFF9F);
}

int columns_of(char32_t ch) {
    return ch >= 0x1100 && !(ch >= 0xFF61 && ch <= 0xFF9F) && !(ch >= 0x2500 && ch <= 0x257F) ? 2
                                                                                              : 1;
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
                if (cell.part == CELL_RIGHT) continue;
                const char32_t ch = cell_glyph(cell);
                if (ch == U' ' || is_line_drawing(ch)) {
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

std::vector<std::string> screen_key_lines(const Console& screen, const TextForm& form, int width) {
    std::vector<std::string> lines;
    for (const KeyLine& line : screen_key(screen, form)) {
        const std::string whole = line.shown + "  =  " + line.formed;
        std::string cut;
        int columns = 0;
        for (std::size_t i = 0; i < whole.size();) {
            const auto lead = static_cast<unsigned char>(whole[i]);
            const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t ch = lead;
            if (length > 1) {
                ch = lead & (0x7F >> length);
                for (std::size_t k = 1; k < length && i + k < whole.size(); ++k)
                    ch = ch << 6 | (static_cast<unsigned char>(whole[i + k]) & 0x3F);
            }
            columns += columns_of(ch);
            if (columns > width) break;
            cut.append(whole, i, length);
            i += length;
        }
        lines.push_back(cut);
    }
    return lines;
}
