// Start-up: the command line read into the game's record, the usage text where it asks for
// it, and what the screen, keys and beeper go through before the first round.
#include "tests/bench.h"

#include <cstring>

#include "base/state.h"
#include "game/start.h"
#include "players/keys.h"
#include "wheel/title.h"

namespace {

struct Started {
    int status;
    bool usage; // the usage text was shown instead of a game
};

// Starts the program with arguments typed in UTF-8, as a shell hands them over, until the
// round loop asks for a key or the program ends.
Started start_with(const std::vector<std::string>& utf8_arguments) {
    game = GameState{};
    title_state() = TitleState{};
    std::vector<std::string> arguments;
    for (const std::string& a : utf8_arguments) arguments.push_back(utf8_to_sjis(a));
    Bench bench;
    int status = bench.run([&] { program_start(arguments); });
    bool usage = !Bench::tones().empty() && Bench::tones().front() == 849;
    return {status, usage};
}

std::string name_of(int number) {
    return sjis_to_utf8(player(number).name);
}

TEST(CommandLine, UsageTextForAQuestionMarkOrACountOfNineOrMore) {
    const std::vector<std::vector<std::string>> asks = {
        {"?"},
        {"abc?"},
        {"たろう?"},
        {"abc?", "b"},
        {"9"},
        {"10"},
        {"12ab"},
        {"12ab", "x"},
        {"9", "a", "b"},
        {" 9"},
        {"+9"},
        {"\t 123456789012345678901234567890"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
    };
    for (const auto& arguments : asks) {
        SCOPED_TRACE(arguments[0] + " and " + std::to_string(arguments.size() - 1) + " more");
        Started s = start_with(arguments);
        EXPECT_EQ(s.status, 1);
        EXPECT_TRUE(s.usage);
        EXPECT_EQ(game.player_count, 0);
        // The usage text comes before the title: no tick was heard.
        EXPECT_EQ(Bench::tones().size(), 11u);
    }
}

TEST(CommandLine, NoUsageTextOtherwise) {
    const std::vector<std::vector<std::string>> plays = {
        {},
        {"8"},
        {"-9"},
        {"a", "b?"},
        {"？"},
        {"8", "x"},
        {"1", "2", "3", "4", "5", "6", "7", "8"},
    };
    for (const auto& arguments : plays) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        Started s = start_with(arguments);
        EXPECT_FALSE(s.usage);
        EXPECT_TRUE(s.status == 1 || s.status == 3) << s.status;
    }
}

TEST(CommandLine, OneArgumentGivesACountANameOrAnAnonymousPlayer) {
    struct Case {
        const char* argument;
        int player_count;
        const char* solo_name;
    };
    const Case cases[] = {
        {"2", 2, ""},
        {"8", 8, ""},
        {"1", 0, ""},
        {"0", 0, ""},
        {"a", 0, ""},
        {" ", 0, ""},
        {"ab", 1, "ab"},
        {"-5", 1, "-5"},
        {"02", 1, "02"},
        {"たろう", 1, "たろう"},
        // One player's name is used whole, however long.
        {"abcdefghijklmnopqrstuvwxyz", 1, "abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        start_with({c.argument});
        EXPECT_EQ(game.player_count, c.player_count);
        EXPECT_EQ(sjis_to_utf8(game.solo.name), c.solo_name);
        // A count leaves the names unknown; the first round sets the flag as it begins to
        // register them.
        EXPECT_EQ(game.names_known, c.player_count >= 2 ? 1 : 0);
        for (int p = 1; p <= MAX_PLAYERS; ++p) EXPECT_STREQ(player(p).name, "");
        for (int p = 1; p <= MAX_PLAYERS; ++p)
            EXPECT_EQ(player(p).money, p <= c.player_count && c.player_count >= 2 ? 1000 : 0);
    }
}

TEST(CommandLine, ALoneNameKeepsWhatTheMachinesCommandLineCouldHold) {
    // 200 full-width characters: 125 bytes hold 62 of them, whole.
    std::string name;
    for (int i = 0; i < 200; ++i) name += "あ";
    start_with({name});
    EXPECT_EQ(game.player_count, 1);
    EXPECT_EQ(game.solo.name.size(), 124u);
    EXPECT_EQ(sjis_to_utf8(game.solo.name), name.substr(0, 62 * 3));
    // The number prompt's name line stays within rows 23 and 24: nothing scrolls.
    EXPECT_EQ(Bench::row(1).substr(0, 25), std::string(" ").append("ルーレットゲーム", 24));
}

TEST(CommandLine, TwoOrMoreArgumentsAreNamesEvenWhenTheyAreDigits) {
    start_with({"3", "x"});
    EXPECT_EQ(game.player_count, 2);
    EXPECT_EQ(game.names_known, 1);
    EXPECT_EQ(name_of(1), "3");
    EXPECT_EQ(name_of(2), "x");
    EXPECT_EQ(player(1).money, 1000);
    EXPECT_EQ(player(2).money, 1000);
    EXPECT_EQ(player(3).money, 0);
    EXPECT_EQ(game.solo.name, "");
}

TEST(CommandLine, EightNamesFillEverySeat) {
    start_with({"a", "b", "c", "d", "e", "f", "g", "h"});
    EXPECT_EQ(game.player_count, 8);
    for (int p = 1; p <= 8; ++p) {
        EXPECT_EQ(name_of(p), std::string(1, static_cast<char>('a' + p - 1)));
        EXPECT_EQ(player(p).money, 1000);
    }
}

TEST(CommandLine, NamesAmongSeveralAreCutToSixteenBytesOfWholeCharacters) {
    struct Case {
        const char* argument;
        const char* kept;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"}, // 20 bytes
        {"abcdefghijklmnop", "abcdefghijklmnop"},     // exactly 16
        {"あいうえおかきくけこ", "あいうえおかきく"}, // 20 bytes, cut between characters
        {"aあいうえおかきく", "aあいうえおかき"},     // the cut would split く: it goes
        {"abcdefghijklmnoあ", "abcdefghijklmno"},     // likewise with one byte left
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁ", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"},    // half-width kana are one byte each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        start_with({"first", c.argument, "last"});
        EXPECT_EQ(game.player_count, 3);
        EXPECT_EQ(name_of(1), "first");
        EXPECT_EQ(name_of(2), c.kept);
        EXPECT_LE(std::strlen(player(2).name), 16u);
        EXPECT_EQ(name_of(3), "last");
    }
}

TEST(CommandLine, ReadsNumbersLikeTheCLibrary) {
    EXPECT_EQ(read_decimal("12ab"), 12);
    EXPECT_EQ(read_decimal("  +7"), 7);
    EXPECT_EQ(read_decimal("\t-5x"), -5);
    EXPECT_EQ(read_decimal("x9"), 0);
    EXPECT_EQ(read_decimal("- 9"), 0);
    EXPECT_EQ(read_decimal(""), 0);
    EXPECT_GE(read_decimal("99999999999999999999999"), 9);
    EXPECT_LT(read_decimal("-99999999999999999999999"), 9);
}

TEST(StartUp, SoloRecordStartsWithItsValues) {
    start_with({"たろう"});
    EXPECT_EQ(game.solo.money, 1000);
    EXPECT_EQ(game.solo.stake, 100);
    EXPECT_EQ(game.solo.bet_number, 1);
    EXPECT_EQ(game.solo.goal_tier, 0);
}

TEST(StartUp, ClearsTheNameDrawMarks) {
    game = GameState{};
    title_state() = TitleState{};
    Bench bench;
    bench.run([] {
        std::memset(game.name_draw_marks, 1, sizeof game.name_draw_marks);
        std::strcpy(player(5).name, "old");
        program_start({"3"});
    });
    for (std::uint8_t mark : game.name_draw_marks) EXPECT_EQ(mark, 0);
    EXPECT_STREQ(player(5).name, "");
}

// Hides the cursor and installs the keys before the first thing is drawn, and shows the
// title's reading as an announcement once the banner stands.
TEST(StartUp, KeysAndCursorBeforeTheTitleAndTheReadingAfterTheJingle) {
    struct Watcher : HeadlessHost {
        Watcher() : HeadlessHost(0) {}
        bool seen = false;
        bool cursor_hidden = false, line_hidden = false, keys_installed = false;
        void wait_until(std::int64_t deadline_ms) override {
            if (!seen) {
                seen = true;
                cursor_hidden = !console().cursor_visible;
                line_hidden = !console().function_line_visible;
                keys_installed = keyboard_key_sends(PC_KEY_HELP) == ")" &&
                                 keyboard_key_sends(PC_KEY_F1) == "\x7f";
            }
            HeadlessHost::wait_until(deadline_ms);
        }
    };
    game = GameState{};
    title_state() = TitleState{};
    Watcher watcher;
    run_headless(watcher, [] { program_start({}); });
    EXPECT_TRUE(watcher.cursor_hidden);
    EXPECT_TRUE(watcher.line_hidden);
    EXPECT_TRUE(watcher.keys_installed);

    ASSERT_FALSE(console().announcements.empty());
    const Announcement& reading = console().announcements.front();
    EXPECT_EQ(sjis_to_utf8(reading.text), "ｿﾞﾙｳﾞｪｲﾝ");
    EXPECT_EQ(reading.row, 2);
    EXPECT_EQ(reading.column, 1);
    // 529 steps of 8 ms, the 400 ms rest on the title lines, the 900 ms jingle.
    EXPECT_EQ(reading.time_ms, 529 * 8 + 400 + 900);
    set_host(nullptr);
}

TEST(StartUp, JingleFollowsTheTitle) {
    start_with({});
    std::vector<int> hz = Bench::tones();
    ASSERT_GE(hz.size(), 63u);
    // 52 ticks and the title's end_sound, then the jingle.
    EXPECT_EQ(std::vector<int>(hz.begin() + 52, hz.begin() + 63),
              (std::vector<int>{2000, 2400, 2266, 2140, 2018, 1906, 1800, 1200, 1500, 2400, 2000}));
}

TEST(Shutdown, ShowsTheCursorPlaysGoodbyeClearsAndEndsWithOne) {
    Bench bench;
    int status = bench.run([] {
        print_stream("\x1b[>5h\x1b[>1h");
        print_direct("left over");
        shutdown();
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(console().cursor_visible);
    EXPECT_TRUE(console().function_line_visible);
    EXPECT_EQ(Bench::tones(), (std::vector<int>{415, 440, 830, 880, 2000}));
    EXPECT_EQ(Bench::row(1), std::string(80, ' '));
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 1);
}

} // namespace
