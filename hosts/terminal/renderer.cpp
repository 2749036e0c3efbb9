#include "hosts/terminal/renderer.h"

#include <algorithm>

#include "platform/sjis.h"

namespace {

constexpr int ANY_COLOUR = -1; // a blank shows no foreground

const char SYNC_BEGIN[] = "\x1b[?2026h";
const char SYNC_END[] = "\x1b[?2026l";
const char CURSOR_HIDE[] = "\x1b[?25l";
const char CURSOR_SHOW[] = "\x1b[?25h";

// The PC's colours 0..7 (black, blue, green, cyan, red, magenta, yellow, white) at full
// intensity, as cube colours and as ANSI colour numbers.
constexpr int CUBE[8] = {16, 21, 46, 51, 196, 201, 226, 231};
constexpr int ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Style {
    int fg, bg;
};

// One character to draw: a cell, or both cells of a two-cell glyph.
struct Item {
    int column = 0;
    bool wide = false;
    bool needs_blank = false; // the second cell is not known to be blank in this background
    std::string glyph;
    Style style{};
};

// Items side by side on one row in one style, drawn in one go.
struct Run {
    int row;
    Style style;
    std::vector<Item> items;
    bool done = false;
};

// The arms of the line-drawing glyphs U+2500..U+257F, as up, down, left, right: 0 none, 1 light,
// 2 heavy, 3 double. The diagonals have none.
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

bool is_line_glyph(char32_t glyph) {
    return glyph >= 0x2500 && glyph <= 0x257F;
}

Arms line_arms(char32_t glyph) {
    const char* arms = LINE_ARMS[glyph - 0x2500];
    return {arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0'};
}

// Glyphs that every terminal draws two cells wide (East Asian wide and fullwidth): kana, kanji,
// the full-width forms. The rest of the PC's two-cell glyphs are "ambiguous".
bool surely_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// Whether the terminal may draw the glyph of a two-cell pair one cell wide.
bool may_be_narrow(const Cell& cell, AmbiguousWidth ambiguous) {
    return ambiguous != AMBIGUOUS_WIDE && !surely_wide(cell_glyph(cell));
}

bool pair_at(const Console& model, int r, int c) {
    return model.cells[r][c].part == CELL_LEFT && c + 1 < SCREEN_COLUMNS &&
           model.cells[r][c + 1].part == CELL_RIGHT;
}

using Splits = LineSplit[SCREEN_ROWS][SCREEN_COLUMNS];

// How each line-drawing glyph is split over its two cells. The PC centres a vertical stroke in
// its two cells; one cell wide it must lean to a side: away from a single horizontal arm
// ("┌─", "─┐"), else the side of the glyph it joins above or below, so that the sides of a
// frame stay straight ("│" under "┐" in the second cell). Lines running flat take both cells.
void line_splits(const Console& model, AmbiguousWidth ambiguous, Splits& splits) {
    std::fill(&splits[0][0], &splits[0][0] + SCREEN_ROWS * SCREEN_COLUMNS, SPLIT_NONE);
    if (ambiguous != AMBIGUOUS_NARROW) return;
    Arms arms[SCREEN_ROWS][SCREEN_COLUMNS] = {};
    bool open[SCREEN_ROWS][SCREEN_COLUMNS] = {}; // a stroke whose side is not decided yet
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            if (!pair_at(model, r, c)) continue;
            char32_t glyph = cell_glyph(model.cells[r][c]);
            if (!is_line_glyph(glyph)) continue;
            Arms a = line_arms(glyph);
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

// The two one-cell texts of a split line-drawing glyph.
struct SplitTexts {
    std::string first, second;
};

SplitTexts split_texts(char32_t glyph, LineSplit split) {
    Arms a = line_arms(glyph);
    std::string self = utf8_encode(glyph);
    if (a.up || a.down) {
        if (split == SPLIT_STROKE_LEFT) return {self, ARM_TEXT[a.right]};
        return {ARM_TEXT[a.left], self};
    }
    if (a.left && a.left == a.right) return {self, self}; // dashes stay dashes
    if (a.left || a.right) return {ARM_TEXT[a.left], ARM_TEXT[a.right]};
    return {self, " "}; // a diagonal: nothing to continue
}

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

bool style_fits(const Style& want, int fg, int bg) {
    return want.bg == bg && (want.fg == ANY_COLOUR || want.fg == fg);
}

void set_style(std::string& out, ShownScreen& shown, const Style& want) {
    if (style_fits(want, shown.fg, shown.bg)) return;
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

// Absolute positions only (CUP, which every terminal knows), or nothing when the cursor is
// known to be there already.
void move_to(std::string& out, ShownScreen& shown, int row, int column) {
    if (shown.row == row && shown.column == column) return;
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
    shown.row = row;
    shown.column = column;
}

void put_narrow(std::string& out, ShownScreen& shown, const std::string& glyph) {
    out += glyph;
    // With autowrap off the cursor stays in the last column; not every terminal agrees on
    // where, so it is not relied on.
    shown.column = shown.column >= SCREEN_COLUMNS || shown.column == 0 ? 0 : shown.column + 1;
}

// The column after a two-cell glyph depends on the terminal's width setting: not known.
void put_wide(std::string& out, ShownScreen& shown, const std::string& glyph) {
    out += glyph;
    shown.column = 0;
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

void draw_run(std::string& out, ShownScreen& shown, const Run& run) {
    set_style(out, shown, run.style);
    bool blank_first = std::any_of(run.items.begin(), run.items.end(),
                                   [](const Item& item) { return item.needs_blank; });
    if (blank_first) {
        // One pass of narrow characters, blanks under the two-cell glyphs, then each glyph
        // on its first cell.
        move_to(out, shown, run.row, run.items.front().column);
        int next = run.items.front().column;
        for (const Item& item : run.items) {
            out += item.wide ? std::string("  ") : item.glyph;
            next += item.wide ? 2 : 1;
        }
        // The last column is not relied on (see put_narrow).
        shown.column = next <= SCREEN_COLUMNS ? next : 0;
        for (const Item& item : run.items) {
            if (!item.wide) continue;
            move_to(out, shown, run.row, item.column);
            put_wide(out, shown, item.glyph);
        }
        return;
    }
    for (const Item& item : run.items) {
        move_to(out, shown, run.row, item.column);
        if (item.wide)
            put_wide(out, shown, item.glyph);
        else
            put_narrow(out, shown, item.glyph);
    }
}

// Puts an item at the end of the runs: into the last run when it continues it.
void add_item(std::vector<Run>& runs, int row, Item item) {
    Run* last = runs.empty() ? nullptr : &runs.back();
    bool joins = last && last->row == row &&
                 last->items.back().column + (last->items.back().wide ? 2 : 1) == item.column &&
                 last->style.bg == item.style.bg &&
                 (item.style.fg == ANY_COLOUR || last->style.fg == ANY_COLOUR ||
                  item.style.fg == last->style.fg);
    if (joins) {
        if (last->style.fg == ANY_COLOUR) last->style.fg = item.style.fg;
        last->items.push_back(std::move(item));
        return;
    }
    Run run;
    run.row = row;
    run.style = item.style;
    run.items.push_back(std::move(item));
    runs.push_back(std::move(run));
}

// The cells that differ, in runs, row by row.
std::vector<Run> changed_runs(const ShownScreen& shown, const Console& model,
                              const Splits& splits) {
    std::vector<Run> runs;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        const Cell* want = model.cells[r];
        const Cell* have = shown.cells[r];
        const bool* stale = shown.stale[r];
        auto differs = [&](int c) { return !shown.known || stale[c] || !(have[c] == want[c]); };
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            Item item;
            item.column = c + 1;
            item.style = cell_style(want[c]);
            if (pair_at(model, r, c)) {
                // A change to either half draws both; so does a change of how a line is split.
                LineSplit split = splits[r][c];
                bool changed = differs(c) || differs(c + 1) || shown.split[r][c] != split;
                // The second cell is blank already where the glyph there before was drawn
                // as this one will be; a glyph two cells wide replaced by one that may be one
                // cell wide would leave its right half to the terminal, which blanks it in a
                // colour of its own choosing.
                bool blank_known = shown.known && !stale[c] && !stale[c + 1] &&
                                   have[c].part == CELL_LEFT && have[c + 1].part == CELL_RIGHT &&
                                   shown.split[r][c] == SPLIT_NONE &&
                                   cell_background(have[c]) == cell_background(want[c]) &&
                                   (may_be_narrow(have[c], shown.ambiguous) ||
                                    !may_be_narrow(want[c], shown.ambiguous));
                ++c;
                if (!changed) continue;
                if (split != SPLIT_NONE) {
                    // Two one-cell glyphs, the width known.
                    Item second = item;
                    second.column = c + 1;
                    SplitTexts texts = split_texts(cell_glyph(want[c - 1]), split);
                    item.glyph = std::move(texts.first);
                    second.glyph = std::move(texts.second);
                    item.wide = second.wide = false;
                    item.needs_blank = second.needs_blank = false;
                    if (item.glyph == " ") item.style.fg = ANY_COLOUR;
                    if (second.glyph == " ") second.style.fg = ANY_COLOUR;
                    add_item(runs, r + 1, std::move(item));
                    add_item(runs, r + 1, std::move(second));
                    continue;
                }
                item.wide = true;
                item.needs_blank = !blank_known;
                item.glyph = glyph_text(want[c - 1]);
            } else {
                if (!differs(c)) continue;
                item.wide = false;
                item.needs_blank = false;
                // A half without its partner never stays in the model; drawn as a blank.
                item.glyph = want[c].part == CELL_SINGLE ? glyph_text(want[c]) : " ";
                if (want[c].part != CELL_SINGLE) item.style.fg = ANY_COLOUR;
            }
            add_item(runs, r + 1, std::move(item));
        }
    }
    return runs;
}

// The runs grouped by colour, so that a colour is set once per frame where it can be: first
// every run the colours in effect already fit, then those of the next colour needed.
void draw_runs(std::string& out, ShownScreen& shown, std::vector<Run>& runs) {
    std::size_t left = runs.size();
    std::size_t first = 0;
    while (left > 0) {
        for (Run& run : runs) {
            if (run.done || !style_fits(run.style, shown.fg, shown.bg)) continue;
            draw_run(out, shown, run);
            run.done = true;
            --left;
        }
        while (first < runs.size() && runs[first].done) ++first;
        if (first < runs.size()) {
            draw_run(out, shown, runs[first]);
            runs[first].done = true;
            --left;
        }
    }
}

// An announcement as the PC's console sent it: in the invisible attribute at its place. The
// cells it went over are drawn again from the model later in the same frame.
void draw_announcement(std::string& out, ShownScreen& shown, const Announcement& news) {
    int column = news.column, row = news.row;
    const std::string& text = news.text;
    set_style(out, shown, Style{COLOUR_BLACK, COLOUR_BLACK});
    for (std::size_t at = 0; at < text.size() && row <= SCREEN_ROWS; ++at) {
        Cell cell;
        auto byte = static_cast<unsigned char>(text[at]);
        bool wide = sjis_is_lead(byte) && at + 1 < text.size();
        cell.code =
            wide ? static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(text[++at]))
                 : byte;
        cell.part = wide ? CELL_LEFT : CELL_SINGLE;
        if (column > SCREEN_COLUMNS || (wide && column == SCREEN_COLUMNS)) {
            column = 1;
            ++row;
            if (row > SCREEN_ROWS) break;
        }
        if (wide) {
            move_to(out, shown, row, column + 1);
            put_narrow(out, shown, " ");
            move_to(out, shown, row, column);
            put_wide(out, shown, glyph_text(cell));
            shown.stale[row - 1][column] = true;
        } else {
            move_to(out, shown, row, column);
            put_narrow(out, shown, glyph_text(cell));
        }
        shown.stale[row - 1][column - 1] = true;
        column += wide ? 2 : 1;
    }
}

// A frame in synchronized output, where the terminal said it knows it: drawn at once, never
// half.
void wrap_synchronized(const ShownScreen& shown, const std::string& body, std::string& out) {
    if (shown.synchronized) out += SYNC_BEGIN;
    out += body;
    if (shown.synchronized) out += SYNC_END;
}

// The whole terminal black, as the PC's screen is: erased in black, which most terminals
// erase with, and the cells outside the PC's screen painted over for those that erase in their
// own colours.
void paint_black(std::string& out, ShownScreen& shown) {
    out += "\x1b[0m";
    shown.fg = shown.bg = -1;
    set_style(out, shown, Style{ANY_COLOUR, COLOUR_BLACK});
    out += "\x1b[2J";
    for (int row = 1; row <= shown.rows; ++row) {
        int from = row <= SCREEN_ROWS ? SCREEN_COLUMNS + 1 : 1;
        if (from > shown.columns) continue;
        move_to(out, shown, row, from);
        out.append(static_cast<std::size_t>(shown.columns - from + 1), ' ');
        shown.column = 0; // past the last column: not relied on
    }
}

} // namespace

void render_frame(ShownScreen& shown, const Console& model,
                  const std::vector<Announcement>& announcements, std::string& out) {
    out.clear();
    std::string body;
    if (!shown.known) {
        shown.fg = shown.bg = -1;
        shown.row = shown.column = 0;
        paint_black(body, shown);
    }
    std::string drawing;
    for (const Announcement& news : announcements) draw_announcement(drawing, shown, news);
    Splits splits;
    line_splits(model, shown.ambiguous, splits);
    std::vector<Run> runs = changed_runs(shown, model, splits);
    draw_runs(drawing, shown, runs);
    if (!drawing.empty() && shown.cursor_shown != 0) {
        // No cursor jumping over the screen while it is drawn.
        body += CURSOR_HIDE;
        shown.cursor_shown = 0;
    }
    body += drawing;

    std::copy(&model.cells[0][0], &model.cells[0][0] + SCREEN_ROWS * SCREEN_COLUMNS,
              &shown.cells[0][0]);
    std::fill(&shown.stale[0][0], &shown.stale[0][0] + SCREEN_ROWS * SCREEN_COLUMNS, false);
    std::copy(&splits[0][0], &splits[0][0] + SCREEN_ROWS * SCREEN_COLUMNS, &shown.split[0][0]);
    shown.known = true;

    if (model.cursor_visible) {
        move_to(body, shown, model.row, model.column);
        if (shown.cursor_shown != 1) body += CURSOR_SHOW;
        shown.cursor_shown = 1;
    } else if (shown.cursor_shown != 0) {
        body += CURSOR_HIDE;
        shown.cursor_shown = 0;
    }
    if (body.empty()) return;
    wrap_synchronized(shown, body, out);
}

AmbiguousWidth ambiguous_width_from_column(int column) {
    // The glyph went in column 1: the cursor stands after it.
    if (column == 2) return AMBIGUOUS_NARROW;
    if (column == 3) return AMBIGUOUS_WIDE;
    return AMBIGUOUS_UNKNOWN;
}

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
    body += CURSOR_HIDE;
    set_style(body, shown, Style{COLOUR_WHITE, COLOUR_BLACK});
    int top = (rows - static_cast<int>(lines.size())) / 2 + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int left = (columns - static_cast<int>(lines[i].size())) / 2 + 1;
        move_to(body, shown, top + static_cast<int>(i), left);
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
            set_style(out, pen, cell_style(cell));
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
