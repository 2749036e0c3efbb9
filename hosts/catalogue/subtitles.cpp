/*
 * Keeps a short queue of formed utterances and breaks it into lines on request. heard adds each
 * form to the queue or puts it in place of the last; lines wraps the queue from its newest end.
 * wrap and text_columns measure characters by the same table, so a host's own count agrees with
 * the breaks.
 */
#include "hosts/catalogue/subtitles.h"

namespace {

// More than any host shows.
constexpr std::size_t SUBTITLES_KEPT = 16;

bool is_number(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Takes one character at i and moves i past it, so i must be below s.size(). The lead byte tells
// how many bytes follow, each adding six bits: E3 81 82 gives 3, 1 and 2, which is U+3042. A
// sequence cut short stops at the end of the text.
char32_t decode(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t ch = extra ? lead & (0x3F >> extra) : lead;
    for (int k = 0; k < extra && i < s.size(); ++k)
        ch = ch << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return ch;
}

int char_columns(char32_t ch) {
    const bool wide = (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
                      (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
                      (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
                      (ch >= 0xFFE0 && ch <= 0xFFE6) || ch >= 0x20000;
    return wide ? 2 : 1;
}

// `text` in lines of at most `width` columns, broken at blanks where it can be.
void wrap(const std::string& text, int width, std::vector<std::string>& out) {
    std::string line;
    int columns = 0;
    std::size_t last_blank = std::string::npos;
    int columns_at_blank = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t ch = decode(text, i);
        const int w = char_columns(ch);
        if (columns + w > width) {
            // Goes back to the last blank: at width 8, "place your bet" overflows at the u of
            // "your", so "place" goes out, "yo" stays and columns falls from 8 to 8 - (5 + 1) = 2.
            // A blank that itself overflows ends the line whole and is dropped below.
            if (last_blank != std::string::npos && ch != U' ') {
                out.push_back(line.substr(0, last_blank));
                line = line.substr(last_blank + 1);
                columns -= columns_at_blank + 1;
            } else {
                out.push_back(line);
                line.clear();
                columns = 0;
            }
            last_blank = std::string::npos;
            if (columns + w > width) { // a word longer than the line
                out.push_back(line);
                line.clear();
                columns = 0;
            }
            if (ch == U' ') continue;
        }
        if (ch == U' ') {
            last_blank = line.size();
            columns_at_blank = columns;
        }
        line.append(text, start, i - start);
        columns += w;
    }
    if (!line.empty()) out.push_back(line);
}

} // namespace

int text_columns(std::string_view utf8) {
    int columns = 0;
    for (std::size_t i = 0; i < utf8.size();) columns += char_columns(decode(utf8, i));
    return columns;
}

void Subtitles::heard(const Utterance& utterance) {
    const std::string text = form_of_text(form_, utterance_utf8(utterance)).text;
    const bool number = is_number(text);
    // After a prompt, 12 and then 7 leave the prompt and 7; a text heard between the two numbers
    // keeps both.
    if (number && last_is_number_ && !said_.empty())
        said_.back() = text;
    else
        said_.push_back(text);
    last_is_number_ = number;
    while (said_.size() > SUBTITLES_KEPT) said_.pop_front();
    ++version_;
}

std::vector<std::string> Subtitles::lines(int width, int rows) const {
    std::vector<std::string> newest_first;
    // Walks from the newest back, so the row limit cuts the oldest lines, even the opening lines
    // of a long utterance; the return puts them in reading order again.
    for (auto said = said_.rbegin(); said != said_.rend(); ++said) {
        std::vector<std::string> wrapped;
        wrap(*said, width, wrapped);
        for (auto line = wrapped.rbegin(); line != wrapped.rend(); ++line) {
            if (static_cast<int>(newest_first.size()) == rows) break;
            newest_first.push_back(*line);
        }
        if (static_cast<int>(newest_first.size()) == rows) break;
    }
    return {newest_first.rbegin(), newest_first.rend()};
}
