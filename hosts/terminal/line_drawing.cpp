#include "hosts/terminal/line_drawing.h"

#include <algorithm>

#include "hosts/terminal/terminal_pen.h"
#include "platform/sjis.h"

namespace {

// The arms of the line-drawing glyphs U+2500..U+257F, as up, down, left, right: 0 none, 1 light,
// 2 heavy, 3 double. The diagonals have none. The PC's own codes (0x849F..0x84BE) are light and
// heavy lines and their crossings only; the whole block stands here, as Unicode has it, so that
// the table is read against the standard's at a glance and a glyph of it is never split wrongly
// whatever draws it.
constexpr char LINE_ARMS[128][5] = {
    "0011", "0022", "1100", "2200", "0011", "0022", "1100", "2200", // ─━│┃┄┅┆┇
    "0011", "0022", "1100", "2200", "0101", "0102", "0201", "0202", // ┈┉┊┋┌┍┎┏
    "0110", "0120", "0210", "0220", "1001", "1002", "2001", "2002", // ┐┑┒┓└┕┖┗
    "1010", "1020", "2010", "2020", "1101", "1102", "2101", "1201", // ┘┙┚┛├┝┞┟
    "2201", "2102", "1202", "2202", "1110", "1120", "2110", "1210", // ┠┡┢┣┤┥┦┧
    "2210", "2120", "1220", "2220", "0111", "0121", "0112", "0122", // ┨┩┪┫┬┭┮┯
    "0211", "0221", "0212", "0222", "1011", "1021", "1012", "1022", // ┰┱┲┳┴┵┶┷
    "2011", "2021", "2012", "2022", "1111", "1121", "1112", "1122", // ┸┹┺┻┼┽┾┿
    "2111", "1211", "2211", "2121", "2112", "1221", "1212", "2122", // ╀╁╂╃╄╅╆╇
    "1222", "2221", "2212", "2222", "0011", "0022", "1100", "2200", // ╈╉╊╋╌╍╎╏
    "0033", "3300", "0103", "0301", "0303", "0130", "0310", "0330", // ═║╒╓╔╕╖╗
    "1003", "3001", "3003", "1030", "3010", "3030", "1103", "3301", // ╘╙╚╛╜╝╞╟
    "3303", "1130", "3310", "3330", "0133", "0311", "0333", "1033", // ╠╡╢╣╤╥╦╧
    "3011", "3033", "1133", "3311", "3333", "0101", "0110", "1010", // ╨╩╪╫╬╭╮╯
    "1001", "0000", "0000", "0000", "0010", "1000", "0001", "0100", // ╰╱╲╳╴╵╶╷
    "0020", "2000", "0002", "0200", "0012", "1200", "0021", "2100", // ╸╹╺╻╼╽╾╿
};

// A horizontal arm of each weight, one cell long, in UTF-8: ─ ━ ═.
const char* const ARM_TEXT[4] = {" ", "\xe2\x94\x80", "\xe2\x94\x81", "\xe2\x95\x90"};

struct Arms {
    int up, down, left, right;
};

Arms line_arms(char32_t glyph) {
    const char* arms = LINE_ARMS[glyph - 0x2500];
    return {arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0'};
}

// The terminal's own line drawing (DEC special graphics, the characters that stand for each
// glyph once the set is in place) by the arms a glyph has, up 8, down 4, left 2, right 1. It
// has light lines only, and no half lines: a lone arm is the whole line.
constexpr char GRAPHICS_BY_ARMS[] = " qqqxlkwxmjvxtun";

bool has_arms(const Arms& a) {
    return a.up || a.down || a.left || a.right;
}

std::string graphics_for(const Arms& a) {
    int index = (a.up ? 8 : 0) | (a.down ? 4 : 0) | (a.left ? 2 : 0) | (a.right ? 1 : 0);
    return std::string(1, GRAPHICS_BY_ARMS[index]);
}

} // namespace

bool is_line_glyph(char32_t glyph) {
    return glyph >= 0x2500 && glyph <= 0x257F;
}

// How each line-drawing glyph is split over its two cells. The PC centres a vertical stroke in
// its two cells; one cell wide it must lean to a side: away from a single horizontal arm
// ("┌─", "─┐"), else the side of the glyph it joins above or below, so that the sides of a
// frame stay straight ("│" under "┐" in the second cell). Lines running flat take both cells.
bool lines_split(const ShownScreen& shown) {
    return shown.ambiguous == AMBIGUOUS_NARROW || lines_from_set(shown);
}

bool lines_from_set(const ShownScreen& shown) {
    return shown.ambiguous == AMBIGUOUS_WIDE && shown.line_set == AMBIGUOUS_NARROW;
}

void line_splits(const Console& model, const ShownScreen& shown, Splits& splits) {
    std::fill(&splits[0][0], &splits[0][0] + SCREEN_ROWS * SCREEN_COLUMNS, SPLIT_NONE);
    if (!lines_split(shown)) return;
    const AmbiguousWidth ambiguous = shown.ambiguous;
    Arms arms[SCREEN_ROWS][SCREEN_COLUMNS] = {};
    bool open[SCREEN_ROWS][SCREEN_COLUMNS] = {}; // a stroke whose side is not decided yet
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            if (!pair_at(model, r, c)) continue;
            char32_t glyph = cell_glyph(model.cells[r][c]);
            if (!is_line_glyph(glyph)) continue;
            Arms a = line_arms(glyph);
            // The line-drawing set has no diagonals: drawn as every two-cell glyph is.
            if (ambiguous == AMBIGUOUS_WIDE && !has_arms(a)) continue;
            arms[r][c] = a;
            splits[r][c] = a.left && !a.right ? SPLIT_STROKE_RIGHT : SPLIT_STROKE_LEFT;
            open[r][c] = (a.up || a.down) && !a.left == !a.right;
        }
    }
    for (int r = 1; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            if (!open[r][c] || !arms[r][c].up || !arms[r - 1][c].down || open[r - 1][c]) continue;
            splits[r][c] = splits[r - 1][c];
            open[r][c] = false;
        }
    }
    for (int r = SCREEN_ROWS - 2; r >= 0; --r) {
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            if (!open[r][c] || !arms[r][c].down || !arms[r + 1][c].up || open[r + 1][c]) continue;
            splits[r][c] = splits[r + 1][c];
            open[r][c] = false;
        }
    }
}

SplitTexts split_texts(char32_t glyph, LineSplit split, bool graphics) {
    Arms a = line_arms(glyph);
    std::string self = graphics ? graphics_for(a) : utf8_encode(glyph);
    auto arm = [&](int weight) {
        if (!graphics || !weight) return std::string(ARM_TEXT[weight]);
        return graphics_for(Arms{0, 0, 1, 1});
    };
    if (a.up || a.down) {
        if (split == SPLIT_STROKE_LEFT) return {self, arm(a.right)};
        return {arm(a.left), self};
    }
    if (a.left && a.left == a.right) return {self, self}; // dashes stay dashes
    if (a.left || a.right) return {arm(a.left), arm(a.right)};
    return {self, " "}; // a diagonal: nothing to continue
}
