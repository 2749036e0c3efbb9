#include "hosts/terminal/renderer.h"

#include <algorithm>

#include "hosts/terminal/line_drawing.h"
#include "hosts/terminal/terminal_pen.h"
#include "platform/sjis.h"

namespace {

// One character to draw: a cell, or both cells of a two-cell glyph.
struct Item {
    int column = 0;
    bool wide = false;
    bool two_cells = false;   // wide, and perhaps two cells wide on the terminal too
    bool needs_blank = false; // the second cell is not known to be blank in this background
    bool graphics = false;    // a character of the terminal's line-drawing set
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

// Where the terminal may hold the right half of a two-cell glyph, kept up as the frame is
// drawn, by row and column from 1. Some terminals (mlterm) put a character written on a right
// half on the glyph's left half instead, a column early, and the last cell of what follows
// is left in the terminal's own colours.
struct Halves {
    bool right[SCREEN_ROWS + 1][SCREEN_COLUMNS + 2] = {};
};

void find_halves(const ShownScreen& shown, Halves& halves) {
    if (!shown.known) return;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c + 1 < SCREEN_COLUMNS; ++c) {
            const Cell& left = shown.cells[r][c];
            bool pair = left.part == CELL_LEFT && shown.cells[r][c + 1].part == CELL_RIGHT;
            if (!pair || shown.stale[r][c] || shown.stale[r][c + 1] ||
                shown.split[r][c] != SPLIT_NONE)
                continue;
            if (shown.ambiguous == AMBIGUOUS_NARROW && may_be_narrow(left, shown.ambiguous))
                continue;
            halves.right[r + 1][c + 2] = true;
        }
    }
}

// The cursor put for writing from `column` on. A write that would start on the right half of
// a glyph starts on its left half, with a blank that the frame draws over again; true when it
// did.
bool start_at(std::string& out, ShownScreen& shown, Halves& halves, int row, int column) {
    bool on_right_half = halves.right[row][column];
    if (on_right_half) {
        pen_move(out, shown, row, column - 1);
        pen_charset(out, shown, false);
        pen_narrow(out, shown, " ");
        halves.right[row][column] = false;
    }
    pen_move(out, shown, row, column);
    return on_right_half;
}

// Columns `from`..`to` written over: the glyphs that were there are gone, the one after them
// too if it began in `to`.
void written(Halves& halves, int row, int from, int to) {
    for (int c = from; c <= to + 1 && c <= SCREEN_COLUMNS; ++c) halves.right[row][c] = false;
}

void put_item(std::string& out, ShownScreen& shown, Halves& halves, int row, const Item& item) {
    pen_charset(out, shown, item.graphics);
    if (item.wide) {
        pen_wide(out, shown, item.glyph);
        written(halves, row, item.column, item.column + 1);
        halves.right[row][item.column + 1] = item.two_cells;
    } else {
        pen_narrow(out, shown, item.glyph);
        written(halves, row, item.column, item.column);
    }
}

void draw_run(std::string& out, ShownScreen& shown, Halves& halves, const Run& run) {
    pen_style(out, shown, run.style);
    bool blank_first = std::any_of(run.items.begin(), run.items.end(),
                                   [](const Item& item) { return item.needs_blank; });
    if (blank_first) {
        // One pass of narrow characters, blanks under the two-cell glyphs, then each glyph
        // on its first cell.
        int first = run.items.front().column;
        start_at(out, shown, halves, run.row, first);
        int next = first;
        for (const Item& item : run.items) {
            pen_charset(out, shown, item.graphics);
            out += item.wide ? std::string("  ") : item.glyph;
            next += item.wide ? 2 : 1;
        }
        written(halves, run.row, first, next - 1);
        // The last column is not relied on (see pen_narrow).
        shown.column = next <= SCREEN_COLUMNS ? next : 0;
        for (const Item& item : run.items) {
            if (!item.wide) continue;
            pen_move(out, shown, run.row, item.column);
            put_item(out, shown, halves, run.row, item);
        }
        return;
    }
    for (const Item& item : run.items) {
        start_at(out, shown, halves, run.row, item.column);
        put_item(out, shown, halves, run.row, item);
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
                    // Two one-cell glyphs, the width known: where ambiguous glyphs are wide,
                    // from the terminal's own line-drawing set.
                    bool graphics = lines_from_set(shown);
                    Item second = item;
                    second.column = c + 1;
                    SplitTexts texts = split_texts(cell_glyph(want[c - 1]), split, graphics);
                    item.glyph = std::move(texts.first);
                    second.glyph = std::move(texts.second);
                    for (Item* half : {&item, &second}) {
                        half->graphics = graphics && half->glyph != " ";
                        if (half->glyph == " ") half->style.fg = ANY_COLOUR;
                    }
                    add_item(runs, r + 1, std::move(item));
                    add_item(runs, r + 1, std::move(second));
                    continue;
                }
                item.wide = true;
                item.two_cells = !(shown.ambiguous == AMBIGUOUS_NARROW &&
                                   may_be_narrow(want[c - 1], shown.ambiguous));
                item.needs_blank = !blank_known;
                item.glyph = glyph_text(want[c - 1]);
            } else {
                if (!differs(c)) continue;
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
void draw_runs(std::string& out, ShownScreen& shown, Halves& halves, std::vector<Run>& runs) {
    std::size_t left = runs.size();
    std::size_t first = 0;
    while (left > 0) {
        for (Run& run : runs) {
            if (run.done || !pen_style_fits(run.style, shown.fg, shown.bg)) continue;
            draw_run(out, shown, halves, run);
            run.done = true;
            --left;
        }
        while (first < runs.size() && runs[first].done) ++first;
        if (first < runs.size()) {
            draw_run(out, shown, halves, runs[first]);
            runs[first].done = true;
            --left;
        }
    }
}

// An announcement as the PC's console sent it: in the invisible attribute at its place. The
// cells it went over are drawn again from the model later in the same frame.
void draw_announcement(std::string& out, ShownScreen& shown, Halves& halves,
                       const Announcement& news) {
    int column = news.column, row = news.row;
    const std::string& text = news.text;
    pen_style(out, shown, Style{COLOUR_BLACK, COLOUR_BLACK});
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
        bool early = start_at(out, shown, halves, row, wide ? column + 1 : column);
        if (early) shown.stale[row - 1][wide ? column - 1 : column - 2] = true;
        if (wide) {
            pen_narrow(out, shown, " ");
            written(halves, row, column + 1, column + 1);
            if (start_at(out, shown, halves, row, column)) shown.stale[row - 1][column - 2] = true;
            pen_wide(out, shown, glyph_text(cell));
            written(halves, row, column, column + 1);
            halves.right[row][column + 1] = true;
            shown.stale[row - 1][column] = true;
        } else {
            pen_narrow(out, shown, glyph_text(cell));
            written(halves, row, column, column);
        }
        shown.stale[row - 1][column - 1] = true;
        column += wide ? 2 : 1;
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
    Halves halves;
    find_halves(shown, halves);
    for (const Announcement& news : announcements) draw_announcement(drawing, shown, halves, news);
    Splits splits;
    line_splits(model, shown, splits);
    std::vector<Run> runs = changed_runs(shown, model, splits);
    draw_runs(drawing, shown, halves, runs);
    pen_charset(drawing, shown, false); // the text set again at every frame's end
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

    // Shown or hidden, the terminal's cursor is left where the PC's stands (on the prompt while
    // a key is awaited), so that a screen reader or a magnifier that follows it reads the
    // prompt and not the last ring cell drawn.
    pen_move(body, shown, model.row, model.column);
    if (model.cursor_visible) {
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
