// The PC's screen as dots: every kind of glyph held against the font's own bitmaps (read
// from the font files by the font tools or straight from the text of a .hex font, not by the
// program's converter), the line drawing joined across cells, the colours and reversed cells,
// and a whole celebration screen without a box in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "base/state.h"
#include "goals/goals.h"
#include "hosts/pixels/font.h"
#include "hosts/pixels/pixels.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "tests/bench.h"
#include "tests/goals_folder.h"

namespace {

// --- The font as the font tools read it --------------------------------------------------

struct BdfGlyph {
    int width = 0, height = 0, x = 0, y = 0; // BBX
    std::vector<std::uint32_t> rows;         // leftmost dot in the top bit of `width` bits
};

struct BdfFont {
    int ascent = 0;
    std::map<int, BdfGlyph> glyphs;
};

// pcf2bdf turns the installed PCF font into BDF text, which is plain to read.
bool read_bdf(const std::string& file, BdfFont& font) {
    std::string command = "pcf2bdf '" + std::string(Q7_FONT_DIR) + "/" + file + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (pclose(pipe) != 0 || text.empty()) return false;
    std::istringstream in(text);
    std::string word;
    int encoding = -1;
    BdfGlyph glyph;
    while (in >> word) {
        if (word == "FONT_ASCENT") {
            in >> font.ascent;
        } else if (word == "ENCODING") {
            in >> encoding;
        } else if (word == "BBX") {
            in >> glyph.width >> glyph.height >> glyph.x >> glyph.y;
        } else if (word == "BITMAP") {
            glyph.rows.clear();
            int bits = (glyph.width + 7) / 8 * 8;
            for (int r = 0; r < glyph.height; ++r) {
                std::string hex;
                in >> hex;
                std::uint32_t v = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
                glyph.rows.push_back(v >> (bits - glyph.width));
            }
        } else if (word == "ENDCHAR") {
            font.glyphs[encoding] = glyph;
            glyph = BdfGlyph{};
        }
    }
    return font.ascent > 0 && !font.glyphs.empty();
}

const BdfFont* half_font() {
    static BdfFont font;
    static bool ok = read_bdf("shnm8x16r.pcf.gz", font);
    return ok ? &font : nullptr;
}

const BdfFont* wide_font() {
    static BdfFont font;
    static bool ok = read_bdf("shnmk16.pcf.gz", font);
    return ok ? &font : nullptr;
}

// One glyph of the installed Unifont .hex file: the line "XXXX:" of its code point, 16 rows
// of 8 or 16 dots. `width` 0: the font lacks it.
struct HexGlyph {
    int width = 0;
    std::uint16_t rows[16] = {};
};

HexGlyph hex_glyph(char32_t point) {
    char key[16];
    std::snprintf(key, sizeof key, "%04X:", static_cast<unsigned>(point));
    std::ifstream in(Q7_UNIFONT_HEX);
    HexGlyph glyph;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0) continue;
        std::string digits = line.substr(std::strlen(key));
        if (digits.size() != 32 && digits.size() != 64) break;
        std::size_t per_row = digits.size() / 16;
        glyph.width = static_cast<int>(per_row) * 4;
        for (std::size_t r = 0; r < 16; ++r)
            glyph.rows[r] = static_cast<std::uint16_t>(
                std::stoul(digits.substr(r * per_row, per_row), nullptr, 16));
        break;
    }
    return glyph;
}

// Dot (x, y) of a .hex glyph in a full-width cell: a half-width one stands in the middle.
bool hex_dot(const HexGlyph& g, int x, int y) {
    int gx = g.width == 16 ? x : x - 4;
    if (gx < 0 || gx >= g.width) return false;
    return (g.rows[y] >> (g.width - 1 - gx)) & 1;
}

// The JIS X 0208 row and cell of a two-byte Shift-JIS code, the font's own numbering.
int sjis_to_jis(std::uint16_t code) {
    int lead = code >> 8, trail = code & 0xFF;
    int row = (lead <= 0x9F ? lead - 0x70 : lead - 0xB0) * 2;
    if (trail < 0x9F) {
        --row;
        trail -= trail >= 0x80 ? 0x20 : 0x1F;
    } else {
        trail -= 0x7E;
    }
    return row << 8 | trail;
}

// Dot (x, y) of a glyph placed in its cell the way the X server places it: the baseline at
// the font's ascent.
bool bdf_dot(const BdfFont& font, const BdfGlyph& g, int x, int y) {
    int top = font.ascent - (g.height + g.y);
    int gx = x - g.x, gy = y - top;
    if (gx < 0 || gy < 0 || gx >= g.width || gy >= g.height) return false;
    return (g.rows[static_cast<std::size_t>(gy)] >> (g.width - 1 - gx)) & 1;
}

// --- The screen ------------------------------------------------------------------------------

// Text written through the PC's console at (column, row) in a colour: straight into the cells,
// or reversed through the console device.
void write_at(int column, int row, const std::string& utf8, int colour = COLOUR_WHITE,
              bool reverse = false) {
    move_cursor(column, row);
    if (!reverse) {
        set_text_color(colour);
        console_write_direct(utf8_to_sjis(utf8));
        return;
    }
    static constexpr int ANSI[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    std::string attributes = "\x1b[0;" + std::to_string(ANSI[colour]) + ";7m";
    console_write_stream(attributes + utf8_to_sjis(utf8));
}

std::unique_ptr<PixelImage> rendered() {
    auto image = std::make_unique<PixelImage>();
    render_screen(console(), *image);
    return image;
}

int dot(const PixelImage& image, int column, int row, int x, int y) {
    return image.index[(row - 1) * CELL_HEIGHT + y][(column - 1) * CELL_WIDTH + x];
}

struct Pixels : ::testing::Test {
    void SetUp() override { pc_reset(); }
};

TEST_F(Pixels, EveryKindOfGlyphIsTheFontsOwn) {
    const BdfFont* half = half_font();
    const BdfFont* wide = wide_font();
    if (!half || !wide) GTEST_SKIP() << "pcf2bdf or the Shinonome fonts are missing";
    struct Case {
        const char* what;
        const char* text; // UTF-8
    };
    const Case cases[] = {
        {"ASCII letter", "A"},
        {"ASCII sign", "@"},
        {"digit", "7"},
        {"half-width katakana", "ｱ"},
        {"half-width voiced mark", "ﾞ"},
        {"kanji", "賭"},
        {"kanji", "億"},
        {"hiragana", "な"},
        {"full-width digit", "８"},
        {"ring cell", "○"},
        {"ring centre", "◎"},
        {"ball", "●"},
        {"middle dot", "・"},
        {"arrow", "←"},
        {"arrow", "→"},
        {"JIS frame line", "─"},
        {"JIS frame corner", "┌"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.text);
        pc_reset();
        write_at(11, 4, c.text, COLOUR_YELLOW);
        auto image = rendered();
        const Cell& cell = cell_at(11, 4);
        bool is_wide = cell.part == CELL_LEFT;
        const BdfFont& font = is_wide ? *wide : *half;
        int encoding = is_wide ? sjis_to_jis(cell.code) : cell.code;
        ASSERT_TRUE(font.glyphs.count(encoding)) << "the font lacks it";
        const BdfGlyph& g = font.glyphs.at(encoding);
        int width = is_wide ? 16 : 8;
        int ink = 0;
        for (int y = 0; y < CELL_HEIGHT; ++y)
            for (int x = 0; x < width; ++x) {
                bool want = bdf_dot(font, g, x, y);
                ink += want;
                // The dots of a full-width character run on into the next cell.
                ASSERT_EQ(dot(*image, 11, 4, x, y), want ? COLOUR_YELLOW : COLOUR_BLACK)
                    << "dot " << x << "," << y;
            }
        EXPECT_GT(ink, 0);
        // Nothing spills into the neighbours.
        for (int y = 0; y < CELL_HEIGHT; ++y) {
            EXPECT_EQ(dot(*image, 10, 4, 7, y), COLOUR_BLACK);
            EXPECT_EQ(dot(*image, is_wide ? 13 : 12, 4, 0, y), COLOUR_BLACK);
        }
    }
}

// Not a handful but every character of the fonts: each code of JIS X 0208 the wide font holds,
// reached by its Shift-JIS code, and each one-byte code of the half-width font, is the font's
// own bitmap, dot for dot. (A converter that mapped one trail byte wrongly would turn a whole
// column of the code table into boxes or into other characters.)
TEST(PixelsFont, EveryCharacterOfTheFontsIsTheirOwnBitmap) {
    const BdfFont* half = half_font();
    const BdfFont* wide = wide_font();
    if (!half || !wide) GTEST_SKIP() << "pcf2bdf or the Shinonome fonts are missing";
    int checked = 0;
    auto check = [&](const BdfFont& font, const BdfGlyph& want, std::uint16_t code, int width) {
        const Glyph got = font_glyph(code);
        EXPECT_TRUE(got.found) << std::hex << code;
        EXPECT_EQ(got.width, width) << std::hex << code;
        for (int y = 0; y < GLYPH_HEIGHT; ++y)
            for (int x = 0; x < width; ++x)
                if (((got.rows[y] >> (15 - x)) & 1) != bdf_dot(font, want, x, y)) {
                    ADD_FAILURE() << std::hex << "code " << code << " dot " << std::dec << x << ","
                                  << y;
                    return;
                }
        ++checked;
    };
    for (int lead : {0x81, 0x82, 0x83, 0x84, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90,
                     0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D,
                     0x9E, 0x9F, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA})
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            const int row = (sjis_to_jis(code) >> 8) - 0x20; // 1..94
            // The rows JIS X 0208 fills: symbols to Greek and Cyrillic, then the kanji.
            if (!(row <= 8 || (row >= 16 && row <= 84))) continue;
            auto glyph = wide->glyphs.find(sjis_to_jis(code));
            if (glyph != wide->glyphs.end()) check(*wide, glyph->second, code, 16);
        }
    for (int code = 0x21; code <= 0xDF; ++code) {
        if (code >= 0x7F && code < 0xA1) continue;
        auto glyph = half->glyphs.find(code);
        if (glyph != half->glyphs.end())
            check(*half, glyph->second, static_cast<std::uint16_t>(code), 8);
    }
    // JIS X 0208 holds 6,879 characters, the half-width font the 94 of ASCII and 63 katakana.
    EXPECT_GT(checked, 6879 + 94 + 63 - 100);
}

TEST_F(Pixels, TheRingCellTakesTwoCellsOfEightDots) {
    const BdfFont* wide = wide_font();
    if (!wide) GTEST_SKIP() << "pcf2bdf or the Shinonome fonts are missing";
    write_at(33, 4, "○");
    ASSERT_EQ(cell_at(33, 4).part, CELL_LEFT);
    auto image = rendered();
    const BdfGlyph& g = wide->glyphs.at(sjis_to_jis(cell_at(33, 4).code));
    int left_ink = 0, right_ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(dot(*image, 33, 4, x, y) != 0, bdf_dot(*wide, g, x, y));
            EXPECT_EQ(dot(*image, 34, 4, x, y) != 0, bdf_dot(*wide, g, x + 8, y));
            left_ink += dot(*image, 33, 4, x, y) != 0;
            right_ink += dot(*image, 34, 4, x, y) != 0;
        }
    // A circle: as much of it in each half.
    EXPECT_GT(left_ink, 8);
    EXPECT_EQ(left_ink, right_ink);
}

// A frame of the PC's own line-drawing codes, like the ring's centre box, and rules beside
// the JIS ones: every line runs unbroken from corner to corner across the cells.
TEST_F(Pixels, LineDrawingJoinsAcrossCells) {
    const char* nec_h = "\x86\xa2";
    const char* nec_v = "\x86\xa4";
    std::string top = std::string("\x86\xae") + nec_h + nec_h + "\x86\xb2";
    std::string middle = std::string(nec_v) + "    " + nec_v;
    std::string bottom = std::string("\x86\xb6") + nec_h + nec_h + "\x86\xba";
    for (int r = 0; r < 3; ++r) {
        move_cursor(21, 10 + r);
        console_write_direct(r == 0 ? top : r == 1 ? middle : bottom);
    }
    // A rule of the PC's codes running on into one of JIS X 0208's.
    move_cursor(1, 20);
    console_write_direct(std::string(nec_h) + nec_h + utf8_to_sjis("──"));
    auto image = rendered();

    auto at = [&](int x, int y) { return image->index[y][x]; };
    constexpr int MID = 7; // the row and the column the lines run through
    int left = 20 * 8 + MID, right = (20 + 6) * 8 + MID; // centres of the corner glyphs
    int first = 9 * 16 + MID, last = 11 * 16 + MID;
    for (int x = left; x <= right; ++x) {
        EXPECT_EQ(at(x, first), COLOUR_WHITE) << "top rule broken at x " << x;
        EXPECT_EQ(at(x, last), COLOUR_WHITE) << "bottom rule broken at x " << x;
    }
    for (int y = first; y <= last; ++y) {
        EXPECT_EQ(at(left, y), COLOUR_WHITE) << "left side broken at y " << y;
        EXPECT_EQ(at(right, y), COLOUR_WHITE) << "right side broken at y " << y;
    }
    // Nothing outside the frame's lines: the corners do not overshoot, the inside is empty.
    EXPECT_EQ(at(left - 1, first), COLOUR_BLACK);
    EXPECT_EQ(at(left, first - 1), COLOUR_BLACK);
    EXPECT_EQ(at(right + 1, last), COLOUR_BLACK);
    EXPECT_EQ(at(right, last + 1), COLOUR_BLACK);
    for (int y = first + 1; y < last; ++y)
        for (int x = left + 1; x < right; ++x) ASSERT_EQ(at(x, y), COLOUR_BLACK) << x << "," << y;
    // The rule of row 20 runs through all 64 dots, through the same row as the JIS rule.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(at(x, 19 * 16 + MID), COLOUR_WHITE) << "x " << x;
}

TEST_F(Pixels, ColoursAndReversedCells) {
    for (int colour = 0; colour < 8; ++colour) {
        SCOPED_TRACE(colour);
        for (bool reverse : {false, true}) {
            pc_reset();
            write_at(1, 1, "H", colour, reverse);
            auto image = rendered();
            Glyph g = font_glyph('H');
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool inked = g.rows[y] & (0x8000 >> x);
                    // On black the letter is in its colour; reversed, a bar of the colour with
                    // the letter cut out in black. Black text is invisible either way.
                    int want =
                        reverse ? (inked ? COLOUR_BLACK : colour) : (inked ? colour : COLOUR_BLACK);
                    ASSERT_EQ(dot(*image, 1, 1, x, y), want)
                        << (reverse ? "reversed " : "") << x << "," << y;
                }
        }
    }
    // Each half of a full-width character keeps its own cell's colours.
    pc_reset();
    write_at(1, 2, "賭", COLOUR_GREEN);
    console().cells[1][1].colour = COLOUR_RED;
    console().cells[1][1].reverse = true;
    auto image = rendered();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_NE(dot(*image, 1, 2, x, y), COLOUR_RED);
            EXPECT_NE(dot(*image, 2, 2, x, y), COLOUR_GREEN);
        }
    // The colours are the PC's at full intensity.
    std::vector<std::uint8_t> rgba(PIXEL_WIDTH * PIXEL_HEIGHT * 4);
    image_to_rgba(*image, rgba.data());
    std::size_t at = (16 + 1) * PIXEL_WIDTH * 4 + 8 * 4; // a dot of the red bar
    ASSERT_EQ(image->index[17][8], COLOUR_RED) << "the chosen dot is ink";
    EXPECT_EQ((std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]}),
              (std::vector<int>{0xFF, 0, 0, 0xFF}));
}

// The eight colours of the PC's digital RGB monitor: each gun off or full, blue the lowest bit
// of the colour's number as the console numbers them, green the next, red the highest.
TEST(PixelsPalette, TheEightColoursAreThePcsFullOnOrOff) {
    struct Case {
        int colour;
        Rgb want;
    };
    const Case cases[] = {
        {COLOUR_BLACK, {0, 0, 0}},      {COLOUR_BLUE, {0, 0, 255}},
        {COLOUR_GREEN, {0, 255, 0}},    {COLOUR_CYAN, {0, 255, 255}},
        {COLOUR_RED, {255, 0, 0}},      {COLOUR_MAGENTA, {255, 0, 255}},
        {COLOUR_YELLOW, {255, 255, 0}}, {COLOUR_WHITE, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(PALETTE[c.colour].r, c.want.r);
        EXPECT_EQ(PALETTE[c.colour].g, c.want.g);
        EXPECT_EQ(PALETTE[c.colour].b, c.want.b);
    }
}

// The box a missing character is drawn as, row by row: a frame a dot in from every side of its
// cell, so that boxes side by side stay apart.
TEST(PixelsFont, AMissingCharactersBoxHasItsFrameADotIn) {
    struct Case {
        std::uint16_t code;
        int width;
        std::uint16_t top, side; // the frame's rows, the leftmost dot in bit 15
    };
    for (Case c : {Case{0xF040, 16, 0x7FFE, 0x4002}, Case{0x80, 8, 0x7E00, 0x4200}}) {
        SCOPED_TRACE(c.code);
        const Glyph g = font_glyph(c.code);
        ASSERT_FALSE(g.found);
        for (int y = 0; y < GLYPH_HEIGHT; ++y) {
            const std::uint16_t want = y == 1 || y == 14 ? c.top : y > 1 && y < 14 ? c.side : 0;
            EXPECT_EQ(g.rows[y], want) << "row " << y;
        }
    }
}

TEST_F(Pixels, MissingCharactersAreBoxesAndHalvesStandAlone) {
    // A user-defined code, codes the codeset leaves without a character (gaps in the maker's
    // row 13, a row and a lead with nothing in them), a one-byte code without a glyph: each a
    // visible box of its own width.
    struct Case {
        std::uint16_t code;
        int width;
    };
    for (Case c : {Case{0xF040, 16}, Case{0x875E, 16}, Case{0x8776, 16}, Case{0x8540, 16},
                   Case{0xEF40, 16}, Case{0x80, 8}, Case{0x7F, 8}}) {
        SCOPED_TRACE(c.code);
        Glyph g = font_glyph(c.code);
        EXPECT_FALSE(g.found);
        EXPECT_EQ(g.width, c.width);
        int ink = 0;
        for (std::uint16_t row : g.rows) ink += __builtin_popcount(row);
        EXPECT_GT(ink, 20);
    }

    // Cells the console itself never leaves, set by hand: a full-width character begun in
    // column 80 shows its left half; a right half without its left half is a blank.
    Cell ring;
    ring.code = 0x819B; // ○
    ring.part = CELL_LEFT;
    console().cells[5][79] = ring;
    ring.part = CELL_RIGHT;
    ring.colour = COLOUR_RED;
    console().cells[4][1] = ring;
    auto image = rendered();
    Glyph glyph = font_glyph(0x819B);
    int ink = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool inked = glyph.rows[y] & (0x8000 >> x);
            ink += inked;
            EXPECT_EQ(dot(*image, 80, 6, x, y), inked ? COLOUR_WHITE : COLOUR_BLACK);
            EXPECT_EQ(dot(*image, 2, 5, x, y), COLOUR_BLACK);
        }
    }
    EXPECT_GT(ink, 8);
}

// The two-byte codes the maker added beyond JIS X 0208 are drawn with Unifont's glyphs, the
// ones that repeat a JIS X 0208 character with Shinonome's glyph of it.
TEST_F(Pixels, TheMakersExtraCodesAreDrawn) {
    struct Case {
        const char* what;
        std::uint16_t code;
    };
    const Case from_unifont[] = {
        {"circled eight", 0x8747},
        {"circled one", 0x8740},
        {"circled twenty", 0x8753},
        {"Roman eight, half-width in the source", 0x875B},
        {"unit sign", 0x875F},
        {"square metre", 0x8775},
        {"era name", 0x877E},
        {"company sign", 0x878A},
        {"right angle, not in JIS X 0208", 0x8798},
        {"IBM small Roman one", 0xFA40},
        {"IBM kanji", 0xFA5C},
        {"the same kanji among the NEC-selected IBM codes", 0xED40},
    };
    if (hex_glyph(0x2467).width == 0) GTEST_SKIP() << Q7_UNIFONT_HEX << " is missing";
    for (const Case& c : from_unifont) {
        SCOPED_TRACE(c.what);
        HexGlyph want = hex_glyph(sjis_to_unicode(c.code));
        ASSERT_NE(want.width, 0) << "Unifont lacks it";
        Glyph g = font_glyph(c.code);
        EXPECT_TRUE(g.found);
        EXPECT_EQ(g.width, 16);
        pc_reset();
        move_cursor(11, 4);
        set_text_color(COLOUR_CYAN);
        console_write_direct(
            std::string{static_cast<char>(c.code >> 8), static_cast<char>(c.code)});
        ASSERT_EQ(cell_at(11, 4).code, c.code);
        ASSERT_EQ(cell_at(11, 4).part, CELL_LEFT);
        auto image = rendered();
        // Row for row as in the source, whose 16 rows are the cell's: the baseline is
        // Shinonome's and nothing is cut off.
        int ink = 0;
        for (int y = 0; y < CELL_HEIGHT; ++y)
            for (int x = 0; x < 16; ++x) {
                bool on = hex_dot(want, x, y);
                ink += on;
                ASSERT_EQ(dot(*image, 11, 4, x, y), on ? COLOUR_CYAN : COLOUR_BLACK)
                    << "dot " << x << "," << y;
            }
        EXPECT_GT(ink, 8);
        for (int y = 0; y < CELL_HEIGHT; ++y) {
            EXPECT_EQ(dot(*image, 10, 4, 7, y), COLOUR_BLACK);
            EXPECT_EQ(dot(*image, 13, 4, 0, y), COLOUR_BLACK);
        }
    }

    // Row 13's mathematical signs are JIS X 0208 ones too: the same glyph as there.
    const std::uint16_t repeated[][2] = {
        {0x8790, 0x81E0}, // nearly equal
        {0x8791, 0x81DF}, // identical
        {0x8792, 0x81E7}, // integral
        {0x8795, 0x81E3}, // root
        {0x879C, 0x81BE}, // union
        {0xFA54, 0x81CA}, // IBM's not sign
    };
    for (const auto& pair : repeated) {
        SCOPED_TRACE(pair[0]);
        ASSERT_EQ(sjis_to_unicode(pair[0]), sjis_to_unicode(pair[1]));
        Glyph extra = font_glyph(pair[0]), jis = font_glyph(pair[1]);
        EXPECT_TRUE(extra.found);
        EXPECT_EQ(std::memcmp(extra.rows, jis.rows, sizeof extra.rows), 0);
    }
}

// Whether the dots of the cell at (column, row) are those of the box drawn for a character the
// font lacks.
bool shows_box(const PixelImage& image, int column, int row) {
    const Cell& cell = cell_at(column, row);
    Glyph box = font_glyph(cell.part == CELL_LEFT ? 0xF040 : 0x80);
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < box.width; ++x) {
            int d = image.index[(row - 1) * CELL_HEIGHT + y][(column - 1) * CELL_WIDTH + x];
            bool inked = cell.reverse ? d == COLOUR_BLACK : d != COLOUR_BLACK;
            if (inked != static_cast<bool>(box.rows[y] & (0x8000 >> x))) return false;
        }
    return true;
}

// The one-player celebration of the eight-trillion goal fills the screen with circled eights:
// as dots, every one of them and every other character is the font's, none a box.
TEST(PixelsCelebration, TheEightTrillionConfettiHasNoBoxInIt) {
    GameFolder folder;
    game = GameState{};
    game.solo.goal_tier = 2;
    Bench bench("2024-05-06 07:08:09");
    bench.run([] { check_solo_goals(8000000000100.0, 100, nullptr); });
    ASSERT_EQ(folder.names(), std::set<std::string>{"8t_clear.txt"});
    auto image = rendered();
    int eights = 0;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            const Cell& cell = cell_at(c, r);
            if (cell.part == CELL_RIGHT) continue;
            eights += cell.code == 0x8747;
            EXPECT_TRUE(font_glyph(cell.code).found)
                << "code " << cell.code << " at " << c << "," << r;
            EXPECT_FALSE(shows_box(*image, c, r)) << "a box at " << c << "," << r;
        }
    EXPECT_GT(eights, 100) << Bench::screen();

    // A code the fonts lack is still drawn as a box, and seen as one here.
    console().cells[0][0] = Cell{0x875E, CELL_LEFT, COLOUR_GREEN, false};
    console().cells[0][1] = Cell{0x875E, CELL_RIGHT, COLOUR_GREEN, false};
    image = rendered();
    EXPECT_TRUE(shows_box(*image, 1, 1));
}

TEST_F(Pixels, OneRowRendersAsTheWholeScreenDoes) {
    write_at(5, 3, "ルーレット 1000", COLOUR_CYAN);
    write_at(1, 25, "P1", COLOUR_MAGENTA, true);
    auto whole = rendered();
    auto rows = std::make_unique<PixelImage>();
    for (int r = 1; r <= SCREEN_ROWS; ++r) render_row(console(), r, *rows);
    EXPECT_EQ(std::memcmp(whole->index, rows->index, sizeof whole->index), 0);
}

} // namespace
