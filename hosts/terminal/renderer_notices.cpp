// The two screens drawn whole, outside the game's frames: the notice for a terminal too small,
// and the screen as the game left it, for the normal screen after the game.
#include <algorithm>
#include <string>
#include <vector>

#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_pen.h"

namespace {

// Paragraphs broken into lines of at most `columns` at the spaces; false when a word is longer
// than a line.
bool wrap_words(const std::vector<std::string>& paragraphs, int columns,
                std::vector<std::string>& lines) {
    lines.clear();
    auto width = static_cast<std::size_t>(columns);
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t end = paragraph.find(' ', at);
            if (end == std::string::npos) end = paragraph.size();
            std::string word = paragraph.substr(at, end - at);
            at = end + 1;
            if (word.size() > width) return false;
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
    }
    return true;
}

} // namespace

void render_too_small(ShownScreen& shown, std::string& out) {
    int columns = std::max(shown.columns, 1), rows = std::max(shown.rows, 1);
    std::string size = std::to_string(shown.columns) + "x" + std::to_string(shown.rows);
    // The longest telling that fits: the size needed and the size there always in it.
    const std::vector<std::string> tellings[] = {
        {"Q7 needs a terminal of at least 80x25;", "this one is " + size + ".",
         "Please enlarge it."},
        {"Q7 needs 80x25;", "this one is " + size + "."},
        {"need 80x25,", "have " + size},
        {"80x25", size},
    };
    std::vector<std::string> lines;
    for (const std::vector<std::string>& telling : tellings) {
        if (wrap_words(telling, columns, lines) && static_cast<int>(lines.size()) <= rows) break;
    }
    if (lines.empty() || static_cast<int>(lines.size()) > rows ||
        std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return static_cast<int>(line.size()) > columns;
        })) {
        // Smaller than any telling: as much of the shortest as there is room for.
        lines = tellings[std::size(tellings) - 1];
        lines.resize(static_cast<std::size_t>(std::min(rows, 2)));
        for (std::string& line : lines) line.resize(std::min(line.size(), std::size_t(columns)));
    }

    std::string body;
    shown.fg = shown.bg = -1;
    shown.row = shown.column = 0;
    paint_black(body, shown);
    // Every cell in black, not the margins alone: no game's frame paints the rest, and a
    // terminal that erases in its own colours (GNU screen) leaves it in them.
    for (int row = 1; row <= std::min(rows, SCREEN_ROWS); ++row) {
        pen_move(body, shown, row, 1);
        body.append(static_cast<std::size_t>(std::min(columns, SCREEN_COLUMNS)), ' ');
        shown.column = 0; // perhaps past the last column: not relied on
    }
    body += CURSOR_HIDE;
    pen_style(body, shown, Style{COLOUR_WHITE, COLOUR_BLACK});
    int top = (rows - static_cast<int>(lines.size())) / 2 + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int left = (columns - static_cast<int>(lines[i].size())) / 2 + 1;
        pen_move(body, shown, top + static_cast<int>(i), left);
        body += lines[i];
        shown.column = 0;
    }
    out.clear();
    wrap_synchronized(shown, body, out);
    shown.known = false;
    shown.cursor_shown = 0;
}

std::string render_final_text(const Console& model, ColourMode mode) {
    auto blank_row = [&](int r) {
        return std::all_of(model.cells[r], model.cells[r] + SCREEN_COLUMNS,
                           [](const Cell& cell) { return cell.code == ' ' && !cell.reverse; });
    };
    int last = SCREEN_ROWS - 1;
    while (last >= 0 && blank_row(last)) --last;
    std::string out;
    ShownScreen pen;
    pen.mode = mode;
    for (int r = 0; r <= last; ++r) {
        // The line of the normal screen may hold something.
        out += "\x1b[0m\x1b[K";
        pen.fg = pen.bg = -1;
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            const Cell& cell = model.cells[r][c];
            pen_style(out, pen, cell_style(cell));
            if (pair_at(model, r, c)) {
                // Two blanks, the glyph on the first, then on to the next column; each place
                // counted from the start of the line, wherever a glyph or the line's end left
                // the cursor.
                out += "  \r";
                if (c > 0) out += "\x1b[" + std::to_string(c) + "C";
                out += glyph_text(cell) + "\r\x1b[" + std::to_string(c + 2) + "C";
                ++c;
            } else {
                out += cell.part == CELL_SINGLE ? glyph_text(cell) : " ";
            }
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}
