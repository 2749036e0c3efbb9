// The wheel on the screen: cells, the resting ball, the number window.
#include "tests/solo_bench.h"

#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

struct Place {
    int cell, column, row;
};
// Every cell where the wheel's plan puts it.
constexpr Place PLAN[37] = {
    {0, 39, 5},   {1, 41, 4},   {2, 44, 4},   {3, 46, 5},   {4, 48, 6},   {5, 50, 7},
    {6, 52, 8},   {7, 54, 9},   {8, 56, 10},  {9, 56, 11},  {10, 56, 12}, {11, 56, 13},
    {12, 54, 14}, {13, 52, 15}, {14, 50, 16}, {15, 48, 17}, {16, 46, 18}, {17, 44, 19},
    {18, 41, 19}, {19, 38, 19}, {20, 35, 19}, {21, 33, 18}, {22, 31, 17}, {23, 29, 16},
    {24, 27, 15}, {25, 25, 14}, {26, 23, 13}, {27, 23, 12}, {28, 23, 11}, {29, 23, 10},
    {30, 25, 9},  {31, 27, 8},  {32, 29, 7},  {33, 31, 6},  {34, 33, 5},  {35, 35, 4},
    {36, 38, 4},
};

struct RingTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        bench.run([] {});
        game = GameState{};
    }
};

TEST_F(RingTest, DrawRingPaintsEveryCellTheBallAndTheWindow) {
    game.current_player = 5;
    move_cursor(10, 10);
    print_direct("junk");
    draw_ring();

    EXPECT_EQ(game.current_player, 0);
    EXPECT_EQ(trimmed(Bench::row(10)).find("junk"), std::string::npos);
    for (const Place& p : PLAN) {
        EXPECT_EQ(Bench::text_at(p.column, p.row, 2), p.cell == 0 ? "◎" : "○") << p.cell;
        EXPECT_EQ(colours_at(p.column, p.row, 2), "WW") << p.cell;
    }
    // The black hole sits a row below its neighbours; the ball rests two rows below it.
    EXPECT_EQ(Bench::text_at(35, 4, 11), "○ ○ ○ ○");
    EXPECT_EQ(Bench::text_at(33, 5, 8), "○    ◎");
    EXPECT_EQ(Bench::text_at(35, 19, 11), "○ ○ ○ ○");
    EXPECT_EQ(Bench::text_at(39, 7, 2), "●");
    EXPECT_EQ(colours_at(39, 7, 2), "RR");

    // The window in the machine's own line-drawing codes, in yellow.
    EXPECT_EQ(bytes_at(36, 13, 8), "\x86\xae\x86\xa2\x86\xa2\x86\xb2");
    EXPECT_EQ(bytes_at(36, 14, 8), "\x86\xa4"
                                   "\x81\x45\x81\x45"
                                   "\x86\xa4");
    EXPECT_EQ(bytes_at(36, 15, 8), "\x86\xb6\x86\xa2\x86\xa2\x86\xba");
    EXPECT_EQ(Bench::text_at(36, 13, 8), "┌──┐");
    EXPECT_EQ(Bench::text_at(36, 14, 8), "│・・│");
    EXPECT_EQ(Bench::text_at(36, 15, 8), "└──┘");
    for (int r = 13; r <= 15; ++r)
        EXPECT_EQ(colours_at(36, r, 8), r == 14 ? "YYWWWWYY" : "YYYYYYYY") << r;

    // Nothing but the ring (the banner's row aside) stands between rows 3 and 20.
    int glyphs = 0;
    for (int r = 3; r <= 20; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) glyphs += cell_at(c, r).part == CELL_LEFT;
    EXPECT_EQ(glyphs, 37 + 1 + 12); // cells, the ball, the window with its two dots
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
}

TEST_F(RingTest, CellBallAndLabelHelpers) {
    draw_ring();
    // The ball goes onto every cell where the plan puts it, and the cell's glyph comes back.
    for (const Place& p : PLAN) {
        draw_ball(p.cell);
        EXPECT_EQ(Bench::text_at(p.column, p.row, 2), "●") << p.cell;
        EXPECT_EQ(colours_at(p.column, p.row, 2), "RR") << p.cell;
        EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
        draw_cell(p.cell);
        EXPECT_EQ(Bench::text_at(p.column, p.row, 2), p.cell == 0 ? "◎" : "○") << p.cell;
    }
    // Labels keep their leading full-width zero and fill the field.
    struct Label {
        int cell;
        const char* text;
    };
    for (const Label& l :
         {Label{0, "００"}, Label{7, "０７"}, Label{10, "１０"}, Label{36, "３６"}}) {
        show_cell_label(l.cell);
        EXPECT_EQ(Bench::text_at(38, 14, 4), l.text);
        EXPECT_EQ(cursor_column(), 42);
        EXPECT_EQ(cursor_row(), 14);
    }
    EXPECT_EQ(bytes_at(38, 14, 4), "３６"_sj);
}

} // namespace
