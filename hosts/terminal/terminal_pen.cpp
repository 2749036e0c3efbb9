#include "hosts/terminal/terminal_pen.h"

#include "platform/sjis.h"

const char CURSOR_HIDE[] = "\x1b[?25l";
const char CURSOR_SHOW[] = "\x1b[?25h";

namespace {

const char SYNC_BEGIN[] = "\x1b[?2026h";
const char SYNC_END[] = "\x1b[?2026l";

// The PC's colours 0..7 (black, blue, green, cyan, red, magenta, yellow, white) at full
// intensity, as cube colours and as ANSI colour numbers.
constexpr int CUBE[8] = {16, 21, 46, 51, 196, 201, 226, 231};
constexpr int ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

void put_colour(std::string& out, ColourMode mode, bool background, int colour) {
    if (mode == COLOURS_256) {
        out += background ? "48;5;" : "38;5;";
        append_number(out, CUBE[colour]);
    } else if (colour == 0) {
        out += background ? "40" : "30";
    } else {
        out += background ? "10" : "9";
        append_number(out, ANSI[colour]);
    }
}

} // namespace

bool pen_style_fits(const Style& want, int fg, int bg) {
    return want.bg == bg && (want.fg == ANY_COLOUR || want.fg == fg);
}

void pen_style(std::string& out, ShownScreen& shown, const Style& want) {
    if (pen_style_fits(want, shown.fg, shown.bg)) return;
    out += "\x1b[";
    bool fg_changes = want.fg != ANY_COLOUR && want.fg != shown.fg;
    if (fg_changes) put_colour(out, shown.mode, false, want.fg);
    if (want.bg != shown.bg) {
        if (fg_changes) out += ';';
        put_colour(out, shown.mode, true, want.bg);
    }
    out += 'm';
    if (want.fg != ANY_COLOUR) shown.fg = want.fg;
    shown.bg = want.bg;
}

void pen_move(std::string& out, ShownScreen& shown, int row, int column) {
    if (shown.row == row && shown.column == column) return;
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
    shown.row = row;
    shown.column = column;
}

void pen_narrow(std::string& out, ShownScreen& shown, const std::string& glyph) {
    out += glyph;
    // With autowrap off the cursor stays in the last column; not every terminal agrees on
    // where, so it is not relied on.
    shown.column = shown.column >= SCREEN_COLUMNS || shown.column == 0 ? 0 : shown.column + 1;
}

void pen_wide(std::string& out, ShownScreen& shown, const std::string& glyph) {
    out += glyph;
    shown.column = 0;
}

void pen_charset(std::string& out, ShownScreen& shown, bool graphics) {
    if (shown.graphics == graphics) return;
    out += graphics ? "\x1b(0" : "\x1b(B";
    shown.graphics = graphics;
}

Style cell_style(const Cell& cell) {
    int colour = cell.colour & 7;
    Style style = cell.reverse ? Style{COLOUR_BLACK, colour} : Style{colour, COLOUR_BLACK};
    if (cell.code == ' ') style.fg = ANY_COLOUR;
    return style;
}

int cell_background(const Cell& cell) {
    return cell.reverse ? cell.colour & 7 : COLOUR_BLACK;
}

std::string glyph_text(const Cell& cell) {
    char32_t glyph = cell_glyph(cell);
    // A byte that is no character: U+FFFD is itself ambiguous in width and would push a
    // one-cell glyph into two cells on some terminals.
    if (cell.part == CELL_SINGLE && glyph == 0xFFFD) glyph = U'?';
    return utf8_encode(glyph);
}

bool pair_at(const Console& model, int r, int c) {
    return model.cells[r][c].part == CELL_LEFT && c + 1 < SCREEN_COLUMNS &&
           model.cells[r][c + 1].part == CELL_RIGHT;
}

// Erased in black, which most terminals erase with, and the cells outside the PC's screen
// painted over for those that erase in their own colours.
void paint_black(std::string& out, ShownScreen& shown) {
    out += "\x1b[0m";
    shown.fg = shown.bg = -1;
    pen_style(out, shown, Style{ANY_COLOUR, COLOUR_BLACK});
    out += "\x1b[2J";
    for (int row = 1; row <= shown.rows; ++row) {
        int from = row <= SCREEN_ROWS ? SCREEN_COLUMNS + 1 : 1;
        if (from > shown.columns) continue;
        pen_move(out, shown, row, from);
        out.append(static_cast<std::size_t>(shown.columns - from + 1), ' ');
        shown.column = 0; // past the last column: not relied on
    }
}

// Drawn at once, never half.
void wrap_synchronized(const ShownScreen& shown, const std::string& body, std::string& out) {
    if (shown.synchronized) out += SYNC_BEGIN;
    out += body;
    if (shown.synchronized) out += SYNC_END;
}
