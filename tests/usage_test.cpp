// The usage text and the banner.
#include "tests/bench.h"

#include "base/state.h"
#include "game/start.h"
#include "players/banner.h"
#include "wheel/title.h"

namespace {

std::string padded(const std::string& utf8, int columns_used) {
    return utf8 + std::string(static_cast<std::size_t>(80 - columns_used), ' ');
}

// Columns a UTF-8 text covers on the PC's screen: one a Shift-JIS byte.
int columns_of(const std::string& utf8) {
    return static_cast<int>(utf8_to_sjis(utf8).size());
}

std::string heading() {
    return " ルーレットゲーム (ゾルヴェイン) Q7.EXE  " + sjis_to_utf8(MAKERS_NOTICE);
}

TEST(Usage, TextStandsOnRowsTwoToFourteen) {
    game = GameState{};
    title_state() = TitleState{};
    Bench bench;
    int status = bench.run([] { program_start({"?"}); });
    EXPECT_EQ(status, 1);
    const std::vector<std::string> rows = {
        "", heading(),
        "", "    コマンドラインから ",
        "", "  A>Q7[CR] で、一人用。 ",
        "", "  A>Q7 (名前)[CR] で、名前付き一人用。 ",
        "", "  A>Q7 (プレイヤーの人数)[CR] で、同時多人数プレイ {２から８まで}。 ",
        "", "  A>Q7 (名前) (名前) . . . [CR] で、同時多人数プレイ {８人まで}。 ",
        "", "  A>Q7 ?[CR] で、コマンド表示。 ",
        "",
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(Bench::row(static_cast<int>(r + 1)), padded(rows[r], columns_of(rows[r])));
    }
    for (int r = 16; r <= SCREEN_ROWS; ++r) EXPECT_EQ(Bench::row(r), std::string(80, ' '));
    // The heading is cyan; the text in the stream's white.
    int heading_columns = columns_of(heading()) - 1; // the blank before it is not coloured
    EXPECT_EQ(Bench::colours(2).substr(1, static_cast<std::size_t>(heading_columns)),
              std::string(static_cast<std::size_t>(heading_columns), 'C'));
    EXPECT_EQ(Bench::colours(4), std::string(80, 'W'));
    // The shell's prompt follows below the text, with the cursor and function keys shown.
    EXPECT_EQ(cursor_row(), 15);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_TRUE(console().cursor_visible);
    EXPECT_TRUE(console().function_line_visible);
    // The usage tune, then goodbye.
    EXPECT_EQ(Bench::tones(),
              (std::vector<int>{849, 900, 1125, 1350, 1800, 2000, 415, 440, 830, 880, 2000}));
}

// What the screen shows is read back through the converter; a few characters are held to
// their Shift-JIS codes, so that the converter cannot be wrong the same way both times.
TEST(Usage, TextHasTheMachinesBytes) {
    std::string_view text(USAGE_TEXT);
    EXPECT_NE(text.find("\x83\x52\x83\x7d\x83\x93\x83\x68"), std::string_view::npos); // コマンド
    EXPECT_NE(text.find("{\x82\x51\x82\xa9\x82\xe7\x82\x57"), std::string_view::npos); // {２から８
    EXPECT_EQ(std::string_view(BANNER_TITLE).substr(0, 3), " \x83\x8b");               // ル
}

TEST(Banner, OneCyanRowThenTheCursorOnRowTwoInWhite) {
    Bench bench;
    bench.run([] {
        set_text_color(COLOUR_GREEN);
        print_banner();
        EXPECT_EQ(cursor_column(), 1);
        EXPECT_EQ(cursor_row(), 2);
        EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
    });
    int columns = columns_of(heading());
    EXPECT_LE(columns, 80);
    EXPECT_EQ(Bench::row(1), padded(heading(), columns));
    EXPECT_EQ(Bench::colours(1).substr(0, static_cast<std::size_t>(columns)),
              std::string(static_cast<std::size_t>(columns), 'C'));
    EXPECT_EQ(Bench::row(2), std::string(80, ' '));
}

} // namespace
