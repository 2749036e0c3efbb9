// The panic screen: its page, the keys on it, and the game screen given back.
#include "tests/solo_bench.h"

#include <cstring>

#include "platform/sjis_literal.h"
#include "players/panic.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

std::vector<std::string> page_lines() {
    std::vector<std::string> lines;
    std::string_view page(PANIC_PAGE);
    for (;;) {
        const std::size_t end = page.find("\r\n");
        lines.emplace_back(page.substr(0, end));
        if (end == std::string_view::npos) break;
        page.remove_prefix(end + 2);
    }
    return lines;
}

TEST(PanicPage, LaidOutToFillTheScreenExactly) {
    EXPECT_EQ(std::strlen(PANIC_PAGE), 1614u);
    const std::vector<std::string> lines = page_lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0].find_first_not_of(' '), 34u);
    EXPECT_EQ(lines[1], std::string(10, ' '));
    std::vector<std::size_t> long_lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << i + 1;
        EXPECT_LE(line.size(), 228u) << "line " << i + 1;
        if (i >= 2) {
            EXPECT_FALSE(line.empty()) << "line " << i + 1;
        }
        if (line.size() > 80) long_lines.push_back(line.size());
        // Shift-JIS through and through: it reads back without a replaced character.
        EXPECT_EQ(sjis_to_utf8(line).find("\xEF\xBF\xBD"), std::string::npos) << "line " << i + 1;
    }
    EXPECT_EQ(long_lines, (std::vector<std::size_t>{156, 150, 228}));
}

TEST(PanicPage, WrittenFromTheTopLeftEachLineStartsOnItsRowAndRow25IsTheLast) {
    Bench bench;
    bench.run([] {});
    clear_window();
    move_cursor(1, 1);
    print_direct("%s", PANIC_PAGE);
    EXPECT_EQ(cursor_row(), 25);
    int row = 1;
    for (const std::string& line : page_lines()) {
        const std::string text = sjis_to_utf8(line);
        // A line takes as many rows as its bytes fill, 80 to a row (its wide characters never
        // straddle a row's end).
        const int rows = line.empty() ? 1 : static_cast<int>((line.size() + 79) / 80);
        std::string shown;
        for (int r = row; r < row + rows; ++r) shown += Bench::row(r);
        EXPECT_EQ(trimmed(shown), trimmed(text)) << "row " << row;
        row += rows;
    }
    EXPECT_EQ(row, 26);
}

TEST(PanicScreen, KeysSoundTheirTonesHelpGivesTheScreenBackWithRowTwoErased) {
    Bench bench;
    Snapshots shots;
    shots.attach(bench);
    bench.script("screen\nkey a\nkey ENTER\nscreen\nkey ESC\nkey 0x00\ntype あ\nkey HELP\n");
    std::vector<std::string> before_rows, before_colours;
    ASSERT_EQ(bench.run([&] {
        set_key_definition(PC_KEY_HELP, ")");
        draw_ring();
        draw_legend();
        move_cursor(1, 2);
        print_stream("\x1b[22mwhat row 2 held\x1b[m");
        move_cursor(3, 25);
        set_text_color(COLOUR_GREEN);
        print_direct("green on the last row");
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            before_rows.push_back(Bench::row(r));
            before_colours.push_back(Bench::colours(r));
        }
        console().cursor_visible = true;
        move_cursor(30, 24);
        show_panic_screen();
    }),
              0);

    // The page, in the direct colour of the caller.
    EXPECT_EQ(trimmed(shots.row(0, 1)),
              "                                  第４章  文字の入力と変換");
    EXPECT_EQ(trimmed(shots.row(0, 2)), "");
    EXPECT_EQ(shots.colours(0, 3).substr(0, 4), "GGGG");
    EXPECT_EQ(trimmed(shots.row(1, 2)), ""); // the hint leaves no trace

    // Every key but HELP: code x 30 Hz, then code x 45 Hz, then the closing step.
    std::vector<int> hz = Bench::tones();
    ASSERT_GT(hz.size(), 19u);
    hz.erase(hz.begin(), hz.begin() + 16); // sound_panic
    hz.erase(hz.end() - 3, hz.end());      // sound_reward_1
    EXPECT_EQ(hz, (std::vector<int>{2910, 4365, 2000, 390, 585, 2000, 810, 1215, 2000, 0, 0, 2000,
                                    0x82 * 30, 0x82 * 45, 2000, 0xA0 * 30, 0xA0 * 45, 2000}));
    const std::string hint = "ｹﾞﾝｻﾞｲﾊﾟﾆｯｸｶﾞﾒﾝﾃﾞｽ ｺｺｶﾗﾇｹﾃﾞﾙﾆﾜ ﾓｰｲﾁﾄﾞﾍﾙﾌﾟｷｰｦｵｼﾃｸﾀﾞｻｲ";
    EXPECT_EQ(Bench::announcements(), (std::vector<std::string>{"ﾊﾟﾆｯｸ", hint, hint, "ｵｰｹｰ"}));

    // The game screen as it was, row 2 apart; the cursor where it was, hidden again.
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        if (r == 2) continue;
        EXPECT_EQ(Bench::row(r), before_rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
        EXPECT_EQ(Bench::colours(r), before_colours[static_cast<std::size_t>(r - 1)]) << r;
    }
    EXPECT_EQ(trimmed(Bench::row(2)), "");
    EXPECT_EQ(cursor_column(), 30);
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_FALSE(console().cursor_visible);
    EXPECT_EQ(console().direct_colour, COLOUR_GREEN);
}

} // namespace
