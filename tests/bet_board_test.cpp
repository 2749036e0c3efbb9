// The bet board: arrows beside the numbers, the bet text in the ring, the players' lines.
#include "tests/solo_bench.h"

#include "platform/sjis_literal.h"
#include "wheel/bet_board.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

struct Arrow {
    int number;
    const char* glyph;
    int column, row;
};
// Where each number's arrow stands, as the board's plan lists them.
constexpr Arrow ARROWS[36] = {
    {1, "↓", 41, 3},   {2, "↓", 44, 3},   {3, "←", 48, 5},   {4, "←", 50, 6},   {5, "←", 52, 7},
    {6, "←", 54, 8},   {7, "←", 56, 9},   {8, "←", 58, 10},  {9, "←", 58, 11},  {10, "←", 58, 12},
    {11, "←", 58, 13}, {12, "←", 56, 14}, {13, "←", 54, 15}, {14, "←", 52, 16}, {15, "←", 50, 17},
    {16, "←", 48, 18}, {17, "↑", 44, 20}, {18, "↑", 41, 20}, {19, "↑", 38, 20}, {20, "↑", 35, 20},
    {21, "→", 31, 18}, {22, "→", 29, 17}, {23, "→", 27, 16}, {24, "→", 25, 15}, {25, "→", 23, 14},
    {26, "→", 21, 13}, {27, "→", 21, 12}, {28, "→", 21, 11}, {29, "→", 21, 10}, {30, "→", 23, 9},
    {31, "→", 25, 8},  {32, "→", 27, 7},  {33, "→", 29, 6},  {34, "→", 31, 5},  {35, "↓", 35, 3},
    {36, "↓", 38, 3},
};

struct BetBoardTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        bench.run([] {});
        game = GameState{};
        draw_ring();
    }
};

TEST_F(BetBoardTest, OnePlayerArrowsAreYellowBesideTheirCellsAndTheCursorStays) {
    for (const Arrow& a : ARROWS) {
        move_cursor(12, 24);
        set_text_color(COLOUR_WHITE);
        show_bet(a.number);
        EXPECT_EQ(Bench::text_at(a.column, a.row, 2), a.glyph) << a.number;
        EXPECT_EQ(colours_at(a.column, a.row, 2), "YY") << a.number;
        EXPECT_EQ(cursor_column(), 12);
        EXPECT_EQ(cursor_row(), 24);
        EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
    }
    // Every arrow stayed, and the ring under them is whole.
    for (const Arrow& a : ARROWS) EXPECT_EQ(Bench::text_at(a.column, a.row, 2), a.glyph);
    for (int cell = 0; cell <= 36; ++cell)
        EXPECT_EQ(Bench::text_at(RING_CELLS[cell].column, RING_CELLS[cell].row, 2),
                  cell == 0 ? "◎" : "○");
    // One player: no player lines.
    for (int r = 13; r <= 20; ++r) EXPECT_EQ(trimmed(Bench::text_at(61, r, 20)), "");
    EXPECT_EQ(accept_count(), 36);
}

TEST_F(BetBoardTest, BetTextCoversTheOneBefore) {
    struct Case {
        int number;
        const char* text;
    };
    for (const Case& c : {Case{27, "２７に賭け"}, Case{9, "  ９に賭け"}, Case{10, "１０に賭け"},
                          Case{1, "  １に賭け"}, Case{36, "３６に賭け"}}) {
        show_bet(c.number);
        EXPECT_EQ(Bench::text_at(35, 11, 10), c.text);
        EXPECT_EQ(colours_at(35, 11, 10), "BBBBBBBBBB");
        EXPECT_EQ(Bench::text_at(33, 11, 2) + Bench::text_at(45, 11, 2), "    ");
    }
    EXPECT_EQ(bytes_at(35, 11, 10), "３６に賭け"_sj);
}

TEST_F(BetBoardTest, SeveralPlayersGetTheirLineAndATakenNumberShowsCyan) {
    game.player_count = 3;
    game.current_player = 1;
    show_bet(7);
    game.cell_marks[7] = 7;
    EXPECT_EQ(colours_at(56, 9, 2), "YY");
    game.current_player = 2;
    show_bet(7);
    EXPECT_EQ(colours_at(56, 9, 2), "CC");
    game.current_player = 3;
    show_bet(25);
    EXPECT_EQ(colours_at(23, 14, 2), "YY");

    EXPECT_EQ(Bench::text_at(67, 13, 12), "Ｐ１  7 置き");
    EXPECT_EQ(Bench::text_at(67, 14, 12), "Ｐ２  7 置き");
    EXPECT_EQ(Bench::text_at(67, 15, 12), "Ｐ３ 25 置き");
    EXPECT_EQ(colours_at(67, 15, 12), "BBBBBBBBBBBB");
    // Player 8's line is the last of the list, on row 20.
    game.current_player = 8;
    game.player_count = 8;
    show_bet(36);
    EXPECT_EQ(Bench::text_at(67, 20, 12), "Ｐ８ 36 置き");
    // A number out of the players' range writes no line, but still its arrow and text.
    game.current_player = 100;
    show_bet(12);
    EXPECT_EQ(Bench::text_at(35, 11, 10), "１２に賭け");
    for (int r = 16; r <= 19; ++r) EXPECT_EQ(trimmed(Bench::text_at(61, r, 20)), "") << r;
}

} // namespace
