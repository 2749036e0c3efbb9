// The PC's screen as a terminal shows it: the frames are played into a small terminal of our
// own, once drawing ambiguous glyphs one cell wide and once two, and every glyph must land in
// its column with its colours either way. Where the width is known, the line drawing fills
// both cells of each glyph: Unicode glyphs where they are one cell wide, the terminal's own
// line-drawing set where they are two. A half of a two-cell glyph left over on the terminal
// shows in the terminal's own colours until the frame draws it again.
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/sjis_literal.h"
#include "players/panic.h"
#include "tests/bench.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

namespace {

// Widths as a terminal sees them: East Asian wide and fullwidth characters two cells (as the C
// library's own table has them, not the renderer's), ASCII, half-width katakana and control
// pictures one, everything else "ambiguous", by setting.
bool east_asian_wide(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!utf8) {
        ADD_FAILURE() << "no C.UTF-8 locale to read widths by";
        return false;
    }
    const locale_t before = uselocale(utf8);
    const int width = wcwidth(static_cast<wchar_t>(c));
    uselocale(before);
    return width == 2;
}
bool surely_narrow(char32_t c) {
    return c < 0x7F || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x2400 && c <= 0x243F);
}

// A terminal of `columns` x `rows` with autowrap off, enough of xterm for our frames. Any
// sequence it does not know, and any control byte, is a fault of the frame.
struct TermModel {
    struct Spot {
        std::string glyph = " ";
        bool continuation = false; // right half of a two-cell glyph
        int fg = -1, bg = -1;      // -1: the terminal's own colours
        bool graphics = false;     // from the line-drawing set (its Unicode glyph in `glyph`)
    };
    int columns, rows;
    bool ambiguous_wide;
    std::vector<Spot> grid;
    int row = 1, column = 1, fg = -1, bg = -1;
    bool cursor_visible = true, sync = false;
    bool graphics = false; // the line-drawing set in place of ASCII (ESC ( 0)
    // A character written on the right half of a two-cell glyph goes on its left half, a
    // column early, as mlterm puts it.
    bool right_half_goes_left = false;
    // The line-drawing set two cells wide, as xterm has it with -cjk_width.
    bool line_set_wide = false;
    bool erases_in_colour = true; // erasing takes the background in force, as most terminals do
    // Lines of text as on the normal screen (CR, LF, moves along the line, erasing a line's
    // end), rather than frames.
    bool lines = false;
    std::string faults;
    std::string invisible_text; // text written black on black

    TermModel(int c, int r, bool wide) : columns(c), rows(r), ambiguous_wide(wide) {
        grid.resize(static_cast<std::size_t>(c * r));
    }
    Spot& at(int c, int r) { return grid[static_cast<std::size_t>((r - 1) * columns + c - 1)]; }

    void blank(int c, int r) {
        Spot& spot = at(c, r);
        spot = Spot{};
        spot.bg = bg;
    }
    // Overwriting either half of a two-cell glyph wipes the whole glyph. xterm blanks the half
    // left over in the colours in force, mlterm in the terminal's own: a frame must draw that
    // half again itself, so the model takes the stricter way.
    void orphan(int c, int r) {
        at(c, r) = Spot{};
        ++orphans;
    }
    void break_glyph(int c, int r) {
        if (at(c, r).continuation && c > 1) orphan(c - 1, r);
        if (c < columns && at(c + 1, r).continuation) orphan(c + 1, r);
    }
    int orphans = 0;
    // The line drawing of DEC special graphics; anything else of that set is a fault here.
    char32_t line_drawing_set(char32_t ch) {
        static constexpr char SET[] = "jklmnqtuvwx";
        static constexpr char32_t GLYPHS[] = U"┘┐┌└┼─├┤┴┬│";
        for (std::size_t i = 0; SET[i]; ++i)
            if (static_cast<char32_t>(SET[i]) == ch) return GLYPHS[i];
        faults += std::string("line-drawing character ") + static_cast<char>(ch) + "; ";
        return ch;
    }
    int width(char32_t ch) const {
        if (east_asian_wide(ch)) return 2;
        if (surely_narrow(ch)) return 1;
        return ambiguous_wide ? 2 : 1;
    }
    void put(char32_t ch) {
        bool from_set = false;
        // mlterm draws a blank from the line-drawing set as a box where it goes over a
        // two-cell glyph.
        if (graphics && ch == U' ') faults += "a blank from the line-drawing set; ";
        if (graphics && ch >= 0x5F && ch <= 0x7E) {
            ch = line_drawing_set(ch);
            from_set = true;
        }
        int w = from_set ? (line_set_wide ? 2 : 1) : width(ch);
        if (right_half_goes_left && at(column, row).continuation && column > 1) --column;
        if (column + w - 1 > columns) { // no room: autowrap is off, the glyph is lost
            column = columns;
            return;
        }
        break_glyph(column, row);
        if (w == 2) break_glyph(column + 1, row);
        Spot& spot = at(column, row);
        spot.glyph = utf8_encode(ch);
        spot.continuation = false;
        spot.fg = fg;
        spot.bg = bg;
        spot.graphics = from_set;
        if (fg == 16 && bg == 16 && ch != U' ') invisible_text += spot.glyph;
        if (w == 2) {
            at(column + 1, row) = Spot{"", true, fg, bg};
        }
        column = std::min(column + w, columns);
    }
    void sgr(const std::vector<int>& p) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            int n = p[i];
            if (n == 0) {
                fg = bg = -1;
            } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (n == 38 ? fg : bg) = p[i + 2];
                i += 2;
            } else if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47)) {
                (n < 40 ? fg : bg) = n % 10; // the palette's first eight
            } else if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
                (n < 100 ? fg : bg) = 8 + n % 10; // their bright forms
            } else {
                faults += "SGR " + std::to_string(n) + "; ";
            }
        }
    }
    void csi(const std::string& params, char final) {
        bool private_mode = !params.empty() && params[0] == '?';
        std::vector<int> p(1, 0);
        for (char c : params.substr(private_mode ? 1 : 0)) {
            if (c == ';')
                p.push_back(0);
            else
                p.back() = p.back() * 10 + (c - '0');
        }
        if (private_mode) {
            if (p[0] == 25 && (final == 'h' || final == 'l'))
                cursor_visible = final == 'h';
            else if (p[0] == 2026 && (final == 'h' || final == 'l'))
                sync = final == 'h';
            else
                faults += "?" + params + final + "; ";
            return;
        }
        switch (final) {
        case 'H':
            row = std::clamp(p[0] ? p[0] : 1, 1, rows);
            column = std::clamp(p.size() > 1 && p[1] ? p[1] : 1, 1, columns);
            break;
        case 'm': sgr(p); break;
        case 'J':
            if (p[0] != 2) faults += "ED " + params + "; ";
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= columns; ++c) {
                    blank(c, r);
                    if (!erases_in_colour) at(c, r).bg = -1;
                }
            }
            break;
        case 'C':
        case 'D':
            if (!lines) faults += "CSI " + params + final + "; ";
            column = std::clamp(column + (final == 'C' ? 1 : -1) * std::max(p[0], 1), 1, columns);
            break;
        case 'K':
            if (!lines || p[0] != 0) faults += "CSI " + params + final + "; ";
            for (int c = column; c <= columns; ++c) blank(c, row);
            break;
        default: faults += "CSI " + params + final + "; ";
        }
    }
    void feed(const std::string& bytes) {
        std::size_t at_byte = 0;
        while (at_byte < bytes.size()) {
            auto byte = static_cast<unsigned char>(bytes[at_byte]);
            if (byte == 0x1b && bytes.compare(at_byte, 2, "\x1b(") == 0) {
                char set = at_byte + 2 < bytes.size() ? bytes[at_byte + 2] : 0;
                if (set == '0' || set == 'B')
                    graphics = set == '0';
                else
                    faults += std::string("character set ") + set + "; ";
                at_byte += 3;
            } else if (byte == 0x1b) {
                if (at_byte + 1 >= bytes.size() || bytes[at_byte + 1] != '[') {
                    faults += "bare ESC; ";
                    ++at_byte;
                    continue;
                }
                std::size_t end = at_byte + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
                csi(bytes.substr(at_byte + 2, end - at_byte - 2), bytes[end]);
                at_byte = end + 1;
            } else if (lines && byte == '\r') {
                column = 1;
                ++at_byte;
            } else if (lines && byte == '\n') {
                row = std::min(row + 1, rows);
                ++at_byte;
            } else if (byte < 0x20 || byte == 0x7f) {
                faults += "control byte " + std::to_string(byte) + "; ";
                ++at_byte;
            } else {
                Utf8Char c = utf8_decode_one(bytes, at_byte);
                if (!c.valid) faults += "bad UTF-8; ";
                put(c.ch);
                at_byte += c.length;
            }
        }
    }
};

constexpr int CUBE[8] = {16, 21, 46, 51, 196, 201, 226, 231};

bool line_glyph(char32_t c) {
    return c >= 0x2500 && c <= 0x257F;
}

// The arms of a line-drawing glyph whatever their weight, as up 8, down 4, left 2, right 1; 0
// for anything else. The glyphs the game and these tests draw.
int arms_of(const std::string& glyph) {
    struct Shape {
        const char* glyphs;
        int arms;
    };
    static constexpr Shape SHAPES[] = {
        {"─━═", 3}, {"│┃║", 12}, {"┌┏", 5}, {"┐┓", 6},  {"└┗", 9},  {"┘┛", 10},
        {"├┣", 13}, {"┤┫", 14},  {"┬┳", 7}, {"┴┻", 11}, {"┼╋", 15},
    };
    if (glyph.empty() || glyph == " ") return 0;
    for (const Shape& shape : SHAPES)
        if (std::string_view(shape.glyphs).find(glyph) != std::string_view::npos) return shape.arms;
    return 0;
}
constexpr int UP = 8, DOWN = 4, LEFT = 2, RIGHT = 1;

// Every cell of the PC's screen where it belongs, and nothing outside it. With `lines_split`, a
// line-drawing glyph shows in one of its two cells, the other blank or a horizontal line: where
// ambiguous glyphs are wide, both from the line-drawing set, its light lines in place of heavy
// ones.
void expect_shows(TermModel& term, const std::string& when, bool lines_split = false) {
    SCOPED_TRACE(when + (term.ambiguous_wide ? ", ambiguous wide" : ", ambiguous narrow") +
                 (lines_split ? ", lines split" : ""));
    EXPECT_EQ(term.faults, "");
    EXPECT_FALSE(term.sync) << "synchronized output left on";
    EXPECT_FALSE(term.graphics) << "the line-drawing set left in place of ASCII";
    int wrong = 0;
    for (int r = 1; r <= term.rows; ++r) {
        for (int c = 1; c <= term.columns; ++c) {
            TermModel::Spot& spot = term.at(c, r);
            if (r > SCREEN_ROWS || c > SCREEN_COLUMNS) {
                bool fine = spot.glyph == " " && spot.bg == CUBE[COLOUR_BLACK];
                if (!fine && wrong++ < 5)
                    ADD_FAILURE() << "outside at " << c << "," << r << " shows '" << spot.glyph
                                  << "' bg " << spot.bg;
                continue;
            }
            const Cell& cell = cell_at(c, r);
            int want_bg = cell.reverse ? CUBE[cell.colour] : 16;
            int want_fg = cell.reverse ? 16 : CUBE[cell.colour];
            if (lines_split && cell.part == CELL_LEFT && line_glyph(cell_glyph(cell)) &&
                c < SCREEN_COLUMNS) {
                std::string glyph = utf8_encode(cell_glyph(cell));
                const int arms = arms_of(glyph);
                const TermModel::Spot halves[2] = {spot, term.at(c + 1, r)};
                bool fine =
                    term.ambiguous_wide
                        ? arms_of(halves[0].glyph) == arms || arms_of(halves[1].glyph) == arms
                        : halves[0].glyph == glyph || halves[1].glyph == glyph;
                for (const TermModel::Spot& half : halves) {
                    bool blank = half.glyph == " ";
                    int half_arms = arms_of(half.glyph);
                    fine = fine && !half.continuation && half.bg == want_bg &&
                           (blank || half.fg == want_fg) &&
                           (blank || half.graphics == term.ambiguous_wide) &&
                           (blank || half_arms == (LEFT | RIGHT) ||
                            (term.ambiguous_wide ? half_arms == arms : half.glyph == glyph));
                }
                if (!fine && wrong++ < 5)
                    ADD_FAILURE() << "line at " << c << "," << r << " want '" << glyph
                                  << "' split, shows '" << halves[0].glyph << "' '"
                                  << halves[1].glyph << "'";
                ++c;
                continue;
            }
            if (cell.part == CELL_RIGHT) {
                // Blank in the glyph's background, or covered by the glyph.
                bool fine = spot.continuation || (spot.glyph == " " && spot.bg == want_bg);
                if (!fine && wrong++ < 5)
                    ADD_FAILURE() << "right half at " << c << "," << r << " shows '" << spot.glyph
                                  << "'";
                continue;
            }
            char32_t glyph = cell_glyph(cell);
            if (cell.part == CELL_SINGLE && glyph == 0xFFFD) glyph = U'?';
            bool fine = spot.glyph == utf8_encode(glyph) && spot.bg == want_bg &&
                        (glyph == U' ' || spot.fg == want_fg);
            if (!fine && wrong++ < 5)
                ADD_FAILURE() << "at " << c << "," << r << " want '" << utf8_encode(glyph)
                              << "' fg " << want_fg << " bg " << want_bg << ", shows '"
                              << spot.glyph << "' fg " << spot.fg << " bg " << spot.bg;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(term.cursor_visible, console().cursor_visible);
    // Hidden too, the cursor stands where the PC's does, for readers that follow it.
    EXPECT_EQ(term.column, console().column);
    EXPECT_EQ(term.row, console().row);
}

// What the terminal shows from column `from` to `to` of a row: a two-cell glyph once.
std::string shows(TermModel& term, int row, int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text += term.at(c, row).glyph;
    return text;
}

// The terminal after frame upon frame shows what one frame drawn afresh, knowing what `known`
// knows of the terminal, shows.
void expect_same_as_fresh(TermModel& term, const ShownScreen& known, const std::string& when) {
    SCOPED_TRACE(when);
    TermModel fresh(term.columns, term.rows, term.ambiguous_wide);
    fresh.right_half_goes_left = term.right_half_goes_left;
    fresh.line_set_wide = term.line_set_wide;
    ShownScreen shown;
    shown.ambiguous = known.ambiguous;
    shown.line_set = known.line_set;
    std::string out;
    render_frame(shown, console(), {}, out);
    fresh.feed(out);
    int wrong = 0;
    for (int r = 1; r <= term.rows; ++r) {
        for (int c = 1; c <= term.columns; ++c) {
            const TermModel::Spot& have = term.at(c, r);
            const TermModel::Spot& want = fresh.at(c, r);
            bool fine = have.glyph == want.glyph && have.continuation == want.continuation &&
                        have.bg == want.bg && (want.glyph == " " || have.fg == want.fg);
            if (!fine && wrong++ < 5)
                ADD_FAILURE() << "at " << c << "," << r << " shows '" << have.glyph
                              << "', drawn afresh '" << want.glyph << "'";
        }
    }
}

// One frame from the console as it stands, into the terminal model.
std::string frame(ShownScreen& shown, TermModel& term) {
    std::string out;
    render_frame(shown, console(), console().announcements, out);
    console().announcements.clear();
    term.feed(out);
    return out;
}

struct TerminalScreenTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        bench.run([] {});
    }
};

// Something of everything the game draws: coloured text, the ring's ambiguous glyphs,
// line drawing, kanji, half-width katakana, reverse bars, control bytes.
void draw_busy_screen() {
    set_text_color(COLOUR_CYAN);
    print_direct(" ルーレットゲーム (ｿﾞﾙｳﾞｪｲﾝ) Q7.EXE"_sj);
    set_text_color(COLOUR_WHITE);
    move_cursor(35, 4);
    print_direct("○ ○ ○ ○"_sj);
    move_cursor(33, 5);
    print_direct("○    ◎"_sj);
    set_text_color(COLOUR_RED);
    move_cursor(39, 7);
    print_direct("●"_sj);
    set_text_color(COLOUR_YELLOW);
    move_cursor(36, 13);
    print_direct("\x86\xae\x86\xa2\x86\xa2\x86\xb2");
    move_cursor(36, 14);
    print_direct("\x86\xa4    \x86\xa4");
    set_text_color(COLOUR_MAGENTA);
    move_cursor(1, 3);
    print_direct("\x86\xae８００万円以上"_sj);
    set_text_color(COLOUR_GREEN);
    move_cursor(67, 5);
    print_direct("的中＝１０倍 ⑧→←↑↓"_sj);
    move_cursor(1, 22);
    print_stream("\x1b[43m 反転の帯 \x1b[m \x1b[47mbar\x1b[m \x1b[17m赤\x1b[m");
    move_cursor(79, 24);
    print_direct("端"_sj); // lands in columns 1-2 of row 25
    move_cursor(70, 25);
    print_direct("\x01\x7f\x80\xa0\xfd"); // control bytes and bytes that are no character
    set_text_color(COLOUR_WHITE);
}

// The ways a terminal may stand: drawing ambiguous glyphs one cell wide or two, our knowing it
// or not, and putting what is written on a right half where it was written or on the left half.
struct Setting {
    bool wide;                // how the terminal draws ambiguous glyphs
    AmbiguousWidth ambiguous; // what we know of it
    bool right_half_goes_left = false;
    bool line_set_wide = false; // its line-drawing set two cells wide too, and known so
};
constexpr Setting SETTINGS[] = {
    {false, AMBIGUOUS_UNKNOWN},      {true, AMBIGUOUS_UNKNOWN},
    {false, AMBIGUOUS_NARROW},       {true, AMBIGUOUS_WIDE},
    {false, AMBIGUOUS_NARROW, true}, {true, AMBIGUOUS_WIDE, true},
    {true, AMBIGUOUS_UNKNOWN, true}, {true, AMBIGUOUS_WIDE, false, true},
};

TermModel terminal_as(const Setting& setting) {
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, setting.wide);
    term.right_half_goes_left = setting.right_half_goes_left;
    term.line_set_wide = setting.line_set_wide;
    return term;
}

// What the renderer knows of the terminal, as the start-up questions tell it.
ShownScreen knowing(const Setting& setting) {
    ShownScreen shown;
    shown.ambiguous = setting.ambiguous;
    if (setting.ambiguous != AMBIGUOUS_UNKNOWN)
        shown.line_set = setting.line_set_wide ? AMBIGUOUS_WIDE : AMBIGUOUS_NARROW;
    return shown;
}

// Whether the line drawing fills both cells of each glyph: where the width is known and the
// lines can be drawn one cell wide.
bool splits_lines(const Setting& setting) {
    return setting.ambiguous != AMBIGUOUS_UNKNOWN && !setting.line_set_wide;
}

std::string setting_name(const Setting& setting) {
    std::string name = setting.wide ? "wide" : "narrow";
    name += setting.ambiguous == AMBIGUOUS_UNKNOWN ? ", not known" : ", known";
    if (setting.right_half_goes_left) name += ", a right half written goes left";
    if (setting.line_set_wide) name += ", its line-drawing set wide";
    return name;
}

TEST_F(TerminalScreenTest, EveryGlyphLandsInItsColumnOnNarrowAndWideTerminals) {
    for (const Setting& setting : SETTINGS) {
        SCOPED_TRACE(setting_name(setting));
        bool split = splits_lines(setting);
        pc_reset();
        draw_busy_screen();
        TermModel term = terminal_as(setting);
        ShownScreen shown = knowing(setting);
        frame(shown, term);
        expect_shows(term, "full redraw", split);

        // Whatever the game draws next, over glyphs of either width, in any colour; lines
        // that join others above and below and lines that end.
        std::mt19937 random(7);
        const std::string pieces[] = {"○"_sj,   "●"_sj,     "◎"_sj,     "漢"_sj,    "ab",
                                      " ",      "  ",       "ｱ"_sj,     "\x86\xa2", "０５"_sj,
                                      "x○y"_sj, "\x86\xa4", "\x86\xae", "\x86\xb2", "┼"_sj,
                                      "━┫"_sj,  "╋"_sj,     "┃"_sj};
        // The terminals with a quirk walk a shorter way of the same kind (quick under the
        // sanitizers too).
        const int steps = setting.right_half_goes_left || setting.line_set_wide ? 100 : 300;
        for (int step = 0; step < steps; ++step) {
            int edits = static_cast<int>(random() % 4) + 1;
            for (int e = 0; e < edits; ++e) {
                move_cursor(static_cast<int>(random() % 80) + 1,
                            static_cast<int>(random() % 25) + 1);
                set_text_color(static_cast<int>(random() % 8));
                const std::string& piece = pieces[random() % std::size(pieces)];
                if (random() % 5 == 0)
                    print_stream((std::string("\x1b[43m") + piece + "\x1b[m").c_str());
                else
                    print_direct(piece.c_str());
            }
            console().cursor_visible = random() % 3 == 0;
            frame(shown, term);
            if (HasFailure()) break;
            std::string when = "after step " + std::to_string(step);
            expect_shows(term, when, split);
            expect_same_as_fresh(term, shown, when);
        }
    }
}

// The ring screen as the game draws it: number window, goal ladder, legend.
void draw_ring_screen() {
    pc_reset();
    draw_ring();
    draw_legend();
    console().cursor_visible = false;
}

// Every line-drawing glyph of the screen as two cells of lines that join: the glyph's arms
// where it has them, its two halves joined to each other, and to the lines beside, above and
// below them, vertical strokes in line from row to row.
void expect_lines_join(TermModel& term, const std::string& when) {
    SCOPED_TRACE(when + (term.ambiguous_wide ? ", ambiguous wide" : ", ambiguous narrow"));
    auto in_line = [&](int c, int r) { // a cell of the terminal under a PC line glyph
        if (c < 1 || c > SCREEN_COLUMNS || r < 1 || r > SCREEN_ROWS) return false;
        const Cell& cell = cell_at(c, r);
        int first = cell.part == CELL_RIGHT ? c - 1 : c;
        return first >= 1 && cell_at(first, r).part == CELL_LEFT &&
               line_glyph(cell_glyph(cell_at(first, r)));
    };
    auto arms = [&](int c, int r) { return in_line(c, r) ? arms_of(term.at(c, r).glyph) : 0; };
    int lines = 0, wrong = 0;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            if (!in_line(c, r)) continue;
            const TermModel::Spot& spot = term.at(c, r);
            std::string why;
            if (spot.glyph != " " && spot.graphics != term.ambiguous_wide)
                why = term.ambiguous_wide ? "not from the line-drawing set" : "not Unicode";
            if (spot.glyph != " " && !arms_of(spot.glyph)) why = "no line";
            if (cell_at(c, r).part == CELL_LEFT) {
                ++lines;
                int want = arms_of(utf8_encode(cell_glyph(cell_at(c, r))));
                int both = arms(c, r) | arms(c + 1, r);
                if ((want & LEFT) && !(arms(c, r) & LEFT)) why = "no left arm";
                if ((want & RIGHT) && !(arms(c + 1, r) & RIGHT)) why = "no right arm";
                if ((want & (UP | DOWN)) != (both & (UP | DOWN))) why = "not the glyph's stroke";
            }
            if (in_line(c + 1, r) && !(arms(c, r) & RIGHT) != !(arms(c + 1, r) & LEFT))
                why = "a gap to the right";
            if (in_line(c, r + 1) && !(arms(c, r) & DOWN) != !(arms(c, r + 1) & UP))
                why = "a gap below";
            if (!why.empty() && wrong++ < 5)
                ADD_FAILURE() << why << " at " << c << "," << r << ": '"
                              << shows(term, r, c - 1, c + 1) << "'";
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lines, 0) << "no line drawing on this screen";
}

// Both ways a terminal may draw ambiguous glyphs, known.
constexpr Setting KNOWN[] = {{false, AMBIGUOUS_NARROW}, {true, AMBIGUOUS_WIDE}};

TEST_F(TerminalScreenTest, LinesRunUnbrokenWhereTheWidthIsKnown) {
    for (const Setting& setting : KNOWN) {
        SCOPED_TRACE(setting_name(setting));
        draw_ring_screen();
        TermModel term = terminal_as(setting);
        ShownScreen shown = knowing(setting);
        frame(shown, term);
        expect_shows(term, "ring screen", true);
        expect_lines_join(term, "ring screen");
        // The number window is a closed box, the ladder's brackets and the legend's rules are
        // unbroken.
        EXPECT_EQ(shows(term, 13, 36, 43), "┌──────┐");
        EXPECT_EQ(shows(term, 14, 36, 43), "│ ・・ │");
        EXPECT_EQ(shows(term, 15, 36, 43), "└──────┘");
        EXPECT_EQ(shows(term, 3, 1, 4), "┌─８");
        EXPECT_EQ(shows(term, 4, 1, 4), "└─ミ");
        std::string rule;
        for (int i = 0; i < 18; ++i) rule += "─";
        EXPECT_EQ(shows(term, 11, 1, 18), rule);
        EXPECT_EQ(shows(term, 12, 67, 80), rule.substr(0, 14 * 3));

        // The label changes inside the window; the frame around it stays.
        show_cell_label(17);
        std::string label = frame(shown, term);
        EXPECT_EQ(label.find("─"), std::string::npos) << "the frame is not drawn again";
        EXPECT_EQ(label.find("\x1b(0"), std::string::npos) << "the frame is not drawn again";
        EXPECT_EQ(shows(term, 14, 36, 43), "│ １７ │");

        // A change to either half of a line glyph draws both cells again.
        move_cursor(38, 13);
        print_direct("○"_sj);
        frame(shown, term);
        EXPECT_EQ(shows(term, 13, 36, 43), setting.wide ? "┌─○───┐" : "┌─○ ───┐");
        move_cursor(38, 13);
        print_direct("\x86\xa2");
        frame(shown, term);
        EXPECT_EQ(shows(term, 13, 36, 43), "┌──────┐");
        set_text_color(COLOUR_RED);
        move_cursor(42, 15);
        print_direct("\x86\xba");
        frame(shown, term);
        EXPECT_EQ(shows(term, 15, 36, 43), "└──────┘");
        EXPECT_EQ(term.at(42, 15).fg, CUBE[COLOUR_RED]) << "the arm in the glyph's colour";
        EXPECT_EQ(term.at(43, 15).fg, CUBE[COLOUR_RED]);
        expect_shows(term, "after the changes", true);
        expect_lines_join(term, "after the changes");
        expect_same_as_fresh(term, shown, "after the changes");
    }
}

// Where ambiguous glyphs are wide, the line-drawing set is put in place for the lines alone
// and taken out again before any other character, and at the end of every frame.
TEST_F(TerminalScreenTest, TheLineDrawingSetHoldsOnlyTheLines) {
    pc_reset();
    set_text_color(COLOUR_GREEN);
    move_cursor(10, 5);
    print_direct("\x86\xa2qx\x86\xa2jk\x86\xa4"); // letters that are lines in the set
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, true);
    ShownScreen shown;
    shown.ambiguous = AMBIGUOUS_WIDE;
    shown.line_set = AMBIGUOUS_NARROW;
    std::string out = frame(shown, term);
    expect_shows(term, "letters between lines", true);
    EXPECT_EQ(shows(term, 5, 10, 19), "──qx──jk│ ");
    EXPECT_FALSE(term.at(12, 5).graphics);
    ASSERT_NE(out.rfind("\x1b(0"), std::string::npos);
    EXPECT_GT(out.rfind("\x1b(B"), out.rfind("\x1b(0")) << "ASCII again at the end";
    EXPECT_FALSE(shown.graphics);
}

TEST_F(TerminalScreenTest, AVerticalLineLeansToTheSideOfTheLineItJoins) {
    for (const Setting& setting : KNOWN) {
        SCOPED_TRACE(setting_name(setting));
        pc_reset();
        TermModel term = terminal_as(setting);
        ShownScreen shown = knowing(setting);
        move_cursor(10, 5);
        print_direct("\x86\xb2"); // ┐: the stroke in the second cell
        move_cursor(10, 6);
        print_direct("\x86\xa4");
        move_cursor(10, 7);
        print_direct("┼"_sj);
        move_cursor(20, 6);
        print_direct("\x86\xa4"); // │ above └
        move_cursor(20, 7);
        print_direct("\x86\xb6");
        move_cursor(30, 6);
        print_direct("\x86\xa4"); // standing alone
        move_cursor(40, 1);
        print_direct("\x86\xa4"); // │ in the top row, above ┘: its side comes from below
        move_cursor(40, 2);
        print_direct("┘"_sj);
        frame(shown, term);
        EXPECT_EQ(shows(term, 5, 10, 11), "─┐");
        EXPECT_EQ(shows(term, 6, 10, 11), " │");
        EXPECT_EQ(shows(term, 7, 10, 11), "─┼");
        EXPECT_EQ(shows(term, 6, 20, 21), "│ ");
        EXPECT_EQ(shows(term, 7, 20, 21), "└─");
        EXPECT_EQ(shows(term, 6, 30, 31), "│ ");
        EXPECT_EQ(shows(term, 1, 40, 41), " │");
        EXPECT_EQ(shows(term, 2, 40, 41), "─┘");

        // The corner above turns: the lines below it move with it, though their cells did not
        // change.
        move_cursor(10, 5);
        print_direct("\x86\xae");
        frame(shown, term);
        EXPECT_EQ(shows(term, 5, 10, 11), "┌─");
        EXPECT_EQ(shows(term, 6, 10, 11), "│ ");
        EXPECT_EQ(shows(term, 7, 10, 11), "┼─");
        expect_shows(term, "after the corner turned", true);
        expect_same_as_fresh(term, shown, "after the corner turned");
    }
}

// Heavy lines become the light ones of the line-drawing set, with the shape they have.
TEST_F(TerminalScreenTest, HeavyLinesAreLightOnesWhereAmbiguousGlyphsAreWide) {
    pc_reset();
    move_cursor(10, 5);
    print_direct("┏━┳━┓"_sj);
    move_cursor(10, 6);
    print_direct("┣━╋━┫"_sj);
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, true);
    ShownScreen shown;
    shown.ambiguous = AMBIGUOUS_WIDE;
    shown.line_set = AMBIGUOUS_NARROW;
    frame(shown, term);
    expect_shows(term, "heavy lines", true);
    EXPECT_EQ(shows(term, 5, 10, 19), "┌───┬────┐");
    EXPECT_EQ(shows(term, 6, 10, 19), "├───┼────┤");
}

// Where the line-drawing set is two cells wide too (xterm with -cjk_width), its characters
// would push every line glyph into four cells: the lines are drawn as every glyph is.
TEST_F(TerminalScreenTest, WhereTheLineDrawingSetIsWideTooLinesAreDrawnAsEveryGlyph) {
    draw_ring_screen();
    const Setting xterm_cjk = {true, AMBIGUOUS_WIDE, false, true};
    TermModel term = terminal_as(xterm_cjk);
    ShownScreen shown = knowing(xterm_cjk);
    std::string out = frame(shown, term);
    EXPECT_EQ(out.find("\x1b(0"), std::string::npos);
    EXPECT_EQ(shows(term, 13, 36, 43), "┌──┐");
    expect_shows(term, "line-drawing set wide");
}

TEST_F(TerminalScreenTest, WithTheWidthUnknownLinesAreDrawnAsEveryGlyph) {
    draw_ring_screen();
    std::string unknown;
    ShownScreen shown;
    render_frame(shown, console(), {}, unknown);
    EXPECT_EQ(unknown.find("┌─"), std::string::npos);
    EXPECT_EQ(unknown.find("\x1b(0"), std::string::npos);
    // On a narrow terminal, each glyph in its first cell; on a wide one, in both (the second
    // cell shows as nothing).
    for (bool wide : {false, true}) {
        TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, wide);
        term.feed(unknown);
        EXPECT_EQ(shows(term, 13, 36, 43), wide ? "┌──┐" : "┌ ─ ─ ┐ ");
        expect_shows(term, "unknown width");
    }
}

// Black all around, on terminals that erase in the colour in force and on those that erase in
// their own, and again whenever the screen is drawn afresh (a resize, Ctrl-L).
TEST_F(TerminalScreenTest, OutsideThePcScreenTheTerminalIsBlack) {
    for (bool erases_in_colour : {true, false}) {
        SCOPED_TRACE(erases_in_colour ? "erases in colour" : "erases in its own colours");
        pc_reset();
        draw_busy_screen();
        TermModel term(120, 40, true);
        term.erases_in_colour = erases_in_colour;
        // Whatever was there before goes.
        term.feed("\x1b[30;100Hleft over\x1b[5;90Hand here");
        ShownScreen shown;
        shown.columns = 120;
        shown.rows = 40;
        frame(shown, term);
        expect_shows(term, "120x40");

        term.feed("\x1b[0m\x1b[2J\x1b[26;1Hthe terminal's own");
        shown.known = false;
        frame(shown, term);
        expect_shows(term, "drawn afresh");
    }
}

TEST_F(TerminalScreenTest, FramesAreSynchronizedOnlyWhereTheTerminalKnowsHow) {
    pc_reset();
    draw_busy_screen();
    for (bool knows : {false, true}) {
        ShownScreen shown;
        shown.synchronized = knows;
        std::string out;
        render_frame(shown, console(), {}, out);
        move_cursor(3, 3);
        print_direct(knows ? "y" : "x");
        std::string change;
        render_frame(shown, console(), {}, change);
        std::string notice;
        shown.columns = 40;
        render_too_small(shown, notice);
        for (const std::string* frame_text : {&out, &change, &notice}) {
            if (knows) {
                EXPECT_EQ(frame_text->rfind("\x1b[?2026h", 0), 0u) << *frame_text;
                EXPECT_TRUE(frame_text->ends_with("\x1b[?2026l")) << *frame_text;
            } else {
                EXPECT_EQ(frame_text->find("2026"), std::string::npos) << *frame_text;
            }
        }
    }
}

// The notice for a terminal too small fits whatever the size: each line whole on its row, the
// size needed and the size there readable, black all around, on terminals that erase in their
// own colours too.
TEST_F(TerminalScreenTest, TheTooSmallNoticeIsWrappedToFit) {
    struct Size {
        int columns, rows;
        const char* says; // a line of the notice
    };
    const Size SIZES[] = {{79, 25, "Please enlarge it."},
                          {60, 20, "this one is 60x20."},
                          {20, 10, "of at least 80x25;"},
                          {10, 5, "is 10x5."},
                          {12, 4, "12x4."},
                          {6, 2, "80x25"},
                          {5, 2, "5x2"},
                          {3, 1, "80x"}};
    for (const Size& size : SIZES)
        for (bool erases_in_colour : {true, false}) {
            SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                         (erases_in_colour ? ", erases in colour" : ", erases in its own colours"));
            TermModel term(size.columns, size.rows, false);
            term.erases_in_colour = erases_in_colour;
            term.feed("\x1b[1;1Hthe shell's text");
            ShownScreen shown;
            shown.columns = size.columns;
            shown.rows = size.rows;
            std::string out;
            render_too_small(shown, out);
            term.feed(out);
            EXPECT_EQ(term.faults, "");
            EXPECT_FALSE(term.cursor_visible);
            EXPECT_FALSE(shown.known) << "the screen is drawn afresh after it";
            std::string text;
            bool all_black = true;
            for (int r = 1; r <= size.rows; ++r) {
                for (int c = 1; c <= size.columns; ++c) all_black &= term.at(c, r).bg == CUBE[0];
                std::string line = shows(term, r, 1, size.columns);
                line.erase(0, line.find_first_not_of(' '));
                line.erase(line.find_last_not_of(' ') + 1);
                if (line.empty()) continue;
                text += line + "|";
                if (line == size.says) text += "(found)";
            }
            EXPECT_NE(text.find("(found)"), std::string::npos) << text;
            if (size.columns >= 5 && size.rows >= 2) {
                EXPECT_NE(text.find("80x25"), std::string::npos) << text;
                EXPECT_NE(text.find(std::to_string(size.columns) + "x" + std::to_string(size.rows)),
                          std::string::npos)
                    << text;
            }
            EXPECT_TRUE(all_black);
        }
}

TEST_F(TerminalScreenTest, ANameWithEscapeSequencesShowsAsCharacters) {
    pc_reset();
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, false);
    ShownScreen shown;
    frame(shown, term);
    move_cursor(5, 10);
    print_direct("%sさん"_sj, "\x1b[2J\x1b]0;title\x07\x9b"
                              "31m");
    std::string out = frame(shown, term);
    expect_shows(term, "escape name");
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_EQ(Bench::text_at(5, 10, 6), "␛[2J␛]");
}

TEST_F(TerminalScreenTest, OneChangedCellMakesASmallFrame) {
    pc_reset();
    draw_busy_screen();
    console().cursor_visible = false; // as while the game runs
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, false);
    ShownScreen shown;
    frame(shown, term);
    EXPECT_EQ(frame(shown, term), "") << "nothing changed, nothing written";

    move_cursor(10, 10);
    print_direct("x");
    std::string one = frame(shown, term);
    EXPECT_LE(one.size(), 48u) << one;
    EXPECT_NE(one.find("\x1b[10;10Hx"), std::string::npos) << one;

    // The ball moving on: the glyph in the cell before changes back, the next one changes.
    set_text_color(COLOUR_RED);
    move_cursor(38, 4);
    print_direct("●"_sj);
    frame(shown, term);
    set_text_color(COLOUR_WHITE);
    move_cursor(38, 4);
    print_direct("○"_sj);
    set_text_color(COLOUR_RED);
    move_cursor(41, 4);
    print_direct("●"_sj);
    std::string move = frame(shown, term);
    EXPECT_LE(move.size(), 64u) << move;
    expect_shows(term, "ball move");
}

TEST_F(TerminalScreenTest, AnnouncementsPassBlackOnBlackAndAreErasedInTheSameFrame) {
    pc_reset();
    draw_busy_screen();
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, true);
    ShownScreen shown;
    frame(shown, term);
    move_cursor(1, 2);
    print_stream("\x1b[16mｿﾞﾙｳﾞｪｲﾝ \r\x1b[0K\x1b[m"_sj);
    move_cursor(30, 2);
    print_stream("\x1b[16m17\x1b[m\r\x1b[0K");
    ASSERT_EQ(console().announcements.size(), 2u);
    std::string out = frame(shown, term);
    EXPECT_EQ(term.invisible_text, "ｿﾞﾙｳﾞｪｲﾝ17");
    EXPECT_LT(out.find("ｿﾞﾙｳﾞｪｲﾝ"), out.find("17")) << "in the order they were sent";
    expect_shows(term, "after the announcements");
    EXPECT_EQ(Bench::row(2), std::string(80, ' '));
}

// An announcement from the second half of one kanji into the first half of the next, where it
// stays in the PC's cells as black text: no half of either kanji is left on the terminal.
TEST_F(TerminalScreenTest, AnAnnouncementOverHalvesOfKanjiLeavesNoHalfBehind) {
    for (const Setting& setting : SETTINGS) {
        SCOPED_TRACE(setting_name(setting));
        pc_reset();
        TermModel term = terminal_as(setting);
        ShownScreen shown = knowing(setting);
        move_cursor(1, 23);
        print_direct("漢字の行"_sj);
        frame(shown, term);
        move_cursor(2, 23);
        print_stream("\x1b[16mｱｲ\x1b[m"_sj);
        ASSERT_EQ(console().announcements.size(), 1u);
        frame(shown, term);
        expect_shows(term, "after the announcement", splits_lines(setting));
        expect_same_as_fresh(term, shown, "after the announcement");
    }
}

TEST_F(TerminalScreenTest, TheCursorShowsOnlyWhileTheConsoleSaysSo) {
    pc_reset();
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, false);
    ShownScreen shown;
    console().cursor_visible = false;
    frame(shown, term);
    EXPECT_FALSE(term.cursor_visible);
    print_stream("\x1b[>5l"); // the console's code that shows the cursor
    move_cursor(12, 7);
    frame(shown, term);
    EXPECT_TRUE(term.cursor_visible);
    EXPECT_EQ(term.column, 12);
    EXPECT_EQ(term.row, 7);
}

// The screen left on the normal screen after the game, printed line after line from wherever
// the shell's cursor stood: the rows down to the last written, the blank first one too, each
// glyph in its column and colour on black, the terminal's own colours after it.
TEST_F(TerminalScreenTest, TheFinalScreenKeepsItsRowsAndColours) {
    pc_reset();
    EXPECT_EQ(render_final_text(console(), COLOURS_256), "") << "a blank screen leaves nothing";
    move_cursor(1, 2);
    print_stream(" \x1b[22mルーレット (ｿﾞﾙｳﾞｪｲﾝ)\x1b[m"_sj);
    move_cursor(3, 4);
    print_stream("A>Q7 ?[CR] で、\x1b[43m反転\x1b[m○"_sj);
    move_cursor(79, 5);
    print_direct("端"_sj); // the last two columns
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "ambiguous wide" : "ambiguous narrow");
        TermModel term(SCREEN_COLUMNS, SCREEN_ROWS + 5, wide);
        term.lines = true;
        term.feed("\x1b[3;1Hthe shell's line\r\n$ q7 '?'\r\n");
        term.feed(render_final_text(console(), COLOURS_256));
        EXPECT_EQ(term.faults, "");
        TermModel game(SCREEN_COLUMNS, SCREEN_ROWS, wide);
        ShownScreen shown;
        std::string out;
        render_frame(shown, console(), {}, out);
        game.feed(out);
        // Rows 1..5 of the game on rows 5..9 of the terminal.
        int wrong = 0;
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
                const TermModel::Spot& have = term.at(c, r + 4);
                const TermModel::Spot& want = game.at(c, r);
                bool fine = have.glyph == want.glyph && have.continuation == want.continuation &&
                            have.bg == want.bg && (want.glyph == " " || have.fg == want.fg);
                if (!fine && wrong++ < 5)
                    ADD_FAILURE() << "at " << c << "," << r << " shows '" << have.glyph << "' fg "
                                  << have.fg << " bg " << have.bg << ", the game '" << want.glyph
                                  << "' fg " << want.fg << " bg " << want.bg;
            }
        }
        EXPECT_EQ(term.at(2, 6).fg, CUBE[COLOUR_CYAN]) << "the heading in cyan";
        EXPECT_EQ(shows(term, 4, 1, 8), "$ q7 '?'") << "the shell's lines stay above";
        EXPECT_EQ(term.row, 10) << "the prompt comes below the last row";
        EXPECT_EQ(term.column, 1);
        EXPECT_EQ(term.fg, -1) << "the terminal's own colours after the text";
        EXPECT_EQ(term.bg, -1);
    }
    // Where the terminal knows only the ANSI colours, the heading is bright cyan.
    EXPECT_NE(render_final_text(console(), COLOURS_16).find("\x1b[96m"), std::string::npos);
}

// Where the terminal knows only the ANSI colours, every PC colour is its bright ANSI colour
// (black the plain one), as text and as a reversed bar.
TEST_F(TerminalScreenTest, SixteenColoursAreTheBrightAnsiColours) {
    struct Case {
        int colour;
        int palette; // the terminal's colour number: 8..15 the bright ones
    };
    constexpr Case cases[] = {
        {COLOUR_BLACK, 0}, {COLOUR_BLUE, 12},    {COLOUR_GREEN, 10},  {COLOUR_CYAN, 14},
        {COLOUR_RED, 9},   {COLOUR_MAGENTA, 13}, {COLOUR_YELLOW, 11}, {COLOUR_WHITE, 15},
    };
    clear_window();
    for (const Case& c : cases) {
        move_cursor(1, 2 + c.colour);
        set_text_color(c.colour);
        print_direct("text bar");
        for (int column = 6; column <= 8; ++column)
            console().cells[1 + c.colour][column - 1].reverse = true;
    }
    set_text_color(COLOUR_WHITE);
    TermModel term(SCREEN_COLUMNS, SCREEN_ROWS, false);
    ShownScreen shown;
    shown.mode = COLOURS_16;
    frame(shown, term);
    EXPECT_EQ(term.faults, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const int row = 2 + c.colour;
        EXPECT_EQ(term.at(1, row).fg, c.palette);
        EXPECT_EQ(term.at(1, row).bg, 0) << "on black";
        EXPECT_EQ(term.at(7, row).bg, c.palette) << "the reversed bar";
    }
}

// How many colours a terminal is sent, by TERM: the 256-colour cube unless the terminal is
// known to take only sixteen; inside tmux the cube whatever TERM says.
TEST(TerminalColours, TermTellsHowManyColoursTheTerminalTakes) {
    struct Case {
        const char* term;
        bool in_tmux;
        ColourMode mode;
    };
    const Case cases[] = {
        {"xterm-256color", false, COLOURS_256},
        {"xterm", false, COLOURS_256},
        {"screen-256color", false, COLOURS_256},
        {"rxvt-unicode-256color", false, COLOURS_256},
        {"linux", false, COLOURS_16},
        {"dumb", false, COLOURS_16},
        {"ansi", false, COLOURS_16},
        {"cons25", false, COLOURS_16},
        {"screen", false, COLOURS_16},
        {"rxvt", false, COLOURS_16},
        {"vt100", false, COLOURS_16},
        {"vt220", false, COLOURS_16},
        {"screen", true, COLOURS_256},
        {"linux", true, COLOURS_256},
        {nullptr, false, COLOURS_16},
        {nullptr, true, COLOURS_16},
        {"", false, COLOURS_256},
        {"xvt", false, COLOURS_256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour_mode_for(c.term, c.in_tmux), c.mode)
            << (c.term ? c.term : "(no TERM)") << (c.in_tmux ? " in tmux" : "");
}

// A two-cell glyph on the terminal written over in either half, by glyphs of either width,
// in one colour or in several runs: no half of it stays behind in the terminal's colours.
TEST_F(TerminalScreenTest, AGlyphWrittenOverInEitherHalfLeavesNoHalfBehind) {
    struct Case {
        const char* name;
        const char* before; // drawn from column 10 of row 5, then framed
        const char* after;  // drawn over it from `column`
        int column;
        bool second_colour; // the last character of `after` in green, a run of its own
    };
    const Case CASES[] = {
        {"kanji under an ambiguous glyph", "漢字"_sj, "○●"_sj, 10, false},
        {"kanji under a line", "漢字"_sj, "\x86\xa2\x86\xb2", 10, false},
        {"left half under a narrow one", "漢"_sj, "a", 10, false},
        {"right half under a narrow one", "漢"_sj, "b", 11, false},
        {"right half under an ambiguous glyph", "漢"_sj, "○"_sj, 11, false},
        {"both halves, two runs", "漢字"_sj, "○x"_sj, 11, true},
        {"line under kanji", "\x86\xa2\x86\xb2", "漢字"_sj, 10, false},
        {"ambiguous under narrow ones", "○◎"_sj, " a b", 10, true},
    };
    for (const Setting& setting : SETTINGS) {
        SCOPED_TRACE(setting_name(setting));
        for (const Case& c : CASES) {
            SCOPED_TRACE(c.name);
            pc_reset();
            console().cursor_visible = false;
            TermModel term = terminal_as(setting);
            ShownScreen shown = knowing(setting);
            move_cursor(10, 5);
            print_direct(c.before);
            frame(shown, term);
            std::string after = c.after;
            move_cursor(c.column, 5);
            print_direct(after.substr(0, after.size() - (c.second_colour ? 1 : 0)).c_str());
            if (c.second_colour) {
                set_text_color(COLOUR_GREEN);
                print_direct(after.substr(after.size() - 1).c_str());
                set_text_color(COLOUR_WHITE);
            }
            frame(shown, term);
            expect_shows(term, c.name, splits_lines(setting));
            expect_same_as_fresh(term, shown, c.name);
        }
    }
}

// The page that HELP puts over the ring is kanji from edge to edge; the ring that comes back
// has its ambiguous glyphs where the page had kanji.
TEST_F(TerminalScreenTest, TheRingComesBackWholeFromThePanicPage) {
    for (const Setting& setting : SETTINGS) {
        SCOPED_TRACE(setting_name(setting));
        bool split = splits_lines(setting);
        draw_ring_screen();
        TermModel term = terminal_as(setting);
        ShownScreen shown = knowing(setting);
        frame(shown, term);
        ScreenBlock saved;
        save_screen_block(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, saved);
        clear_window();
        move_cursor(1, 1);
        print_direct("%s", PANIC_PAGE);
        frame(shown, term);
        expect_shows(term, "the page", split);
        clear_window();
        restore_screen_block(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, saved);
        frame(shown, term);
        expect_shows(term, "the ring again", split);
        expect_same_as_fresh(term, shown, "the ring again");
    }
}

} // namespace
