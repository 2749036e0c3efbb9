// The money summary below the goal ladder.
#include "tests/group_bench.h"

#include "players/money_summary.h"

namespace {

using namespace group_bench;

struct MoneySummaryTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        bench.run([] {});
        seat_players(3);
    }
};

TEST_F(MoneySummaryTest, ListsExactlyThePlayersInCyanAndPutsTheCursorBack) {
    player(2).money = 0;
    player(3).money = 123456789;
    // Leftovers of an earlier round on the rows, also on the row of a slot not in the game.
    for (int r = 13; r <= 16; ++r) {
        move_cursor(1, r);
        print_direct("XXXXXXXXXXXXXXXXXXXXXXXXX");
    }
    // A position and colour unlike those the summary uses. The cursor must return here, but the
    // direct colour is left white, not put back to green.
    move_cursor(33, 22);
    set_text_color(COLOUR_GREEN);
    show_money_summary();

    EXPECT_EQ(Bench::text_at(1, 12, 14), "    皆の持ち金");
    // Only the first 20 columns were blanked.
    auto line = [](std::string text) {
        return text + std::string(20 - text.size(), ' ') + "XXXXX";
    };
    EXPECT_EQ(Bench::text_at(1, 13, 25), line("P1 1000"));
    EXPECT_EQ(Bench::text_at(1, 14, 25), line("P2 0"));
    EXPECT_EQ(Bench::text_at(1, 15, 25), line("P3 123456789"));
    EXPECT_EQ(Bench::text_at(1, 16, 25), "XXXXXXXXXXXXXXXXXXXXXXXXX");
    EXPECT_EQ(Bench::colours(13).substr(0, 20), std::string(20, 'C'));
    EXPECT_EQ(Bench::colours(12).substr(4, 10), std::string(10, 'C'));
    EXPECT_EQ(cursor_column(), 33);
    EXPECT_EQ(cursor_row(), 22);
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
    // Printing through the stream as well shows that its output also continues from the restored
    // position.
    print_stream("!");
    EXPECT_EQ(Bench::text_at(33, 22, 1), "!");
}

TEST_F(MoneySummaryTest, ALineLongerThanTwentyColumnsIsWrittenWhole) {
    seat_players(8);
    // "P8 " and 19 digits make 22 columns, two more than are blanked. Player n stands on row 12 +
    // n, so this is row 20, and row 21 must stay empty.
    player(8).money = 8e18;
    show_money_summary();
    EXPECT_EQ(Bench::text_at(1, 20, 22), "P8 8000000000000000000");
    EXPECT_EQ(Bench::text_at(1, 19, 8), "P7 1000 ");
    EXPECT_EQ(Bench::row(21), std::string(80, ' '));
}

} // namespace
