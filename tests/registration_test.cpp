// Registration of the players' names: the editor key by key, default and pool names, the list.
#include "tests/group_bench.h"

#include <algorithm>
#include <set>

#include "players/keys.h"
#include "players/name_pool.h"
#include "players/registration.h"

namespace {

using namespace group_bench;

// Registration for `count` players on a fresh game, with `keys` as the key script.
int register_with(int count, const char* keys, Bench& bench) {
    game = GameState{};
    game.player_count = static_cast<std::int16_t>(count);
    bench.script(keys);
    return bench.run([] {
        install_key_definitions();
        register_players();
    });
}

bool in_pool(const char* name) {
    for (const char* entry : random_name_pool)
        if (std::strcmp(entry, name) == 0) return true;
    return false;
}

TEST(Registration, HeadingAndPromptsOfEachPlayer) {
    Bench bench;
    // The keys run out while player 2 is being asked.
    EXPECT_EQ(register_with(3, "type ab\nkey ENTER\ntype x\n", bench), 3);
    EXPECT_EQ(Bench::row(21).rfind("  プレイヤー３人のお名前を登録します  全角で８文字以内", 0),
              0u);
    EXPECT_EQ(Bench::text_at(1, 23, 23), "1 親になる最初の方＝ ab");
    EXPECT_EQ(Bench::text_at(1, 24, 20), "2 次の方のお名前＝ x");
    EXPECT_EQ(name_of(1), "ab");
    EXPECT_EQ(times_played(ACCEPT_TUNE), 1);
    EXPECT_EQ(times_played(ERROR_TUNE), 0);
}

TEST(Registration, EachPlayersPromptReplacesTheOneBefore) {
    Bench bench;
    EXPECT_EQ(register_with(3, "key ENTER\ntype longername\nkey ENTER\n", bench), 3);
    EXPECT_EQ(Bench::row(24).rfind("3 次の方のお名前＝  ", 0), 0u);
    EXPECT_EQ(Bench::row(24).find("longer"), std::string::npos);
    // Player 1's row stays while the others are asked.
    EXPECT_EQ(Bench::text_at(1, 23, 29), "1 親になる最初の方＝ Ｑ７座長");
}

TEST(Registration, SpaceFirstGivesPlayerOneTheDefaultAtOnceAndLaterPlayersAPoolName) {
    Bench bench;
    EXPECT_EQ(register_with(4, "key SPACE\nkey ENTER\nkey ENTER\nkey SPACE\n", bench), 3);
    EXPECT_EQ(name_of(1), "Ｑ７座長");
    EXPECT_EQ(name_of(2), "２番");
    EXPECT_EQ(name_of(3), "３番");
    EXPECT_TRUE(in_pool(player(4).name));
    EXPECT_EQ(std::count(std::begin(game.name_draw_marks), std::end(game.name_draw_marks), 1), 1);
    // Player 1 is accepted as the key arrives; players 2 to 4 after 300 ms each.
    std::vector<std::int64_t> accepted = tune_starts(ACCEPT_TUNE);
    ASSERT_EQ(accepted.size(), 4u);
    EXPECT_EQ(accepted[0], 0);
    std::int64_t accept_length = 200;
    EXPECT_EQ(accepted[1], accepted[0] + accept_length + 300);
    EXPECT_EQ(accepted[2], accepted[1] + accept_length + 300);
    EXPECT_EQ(accepted[3], accepted[2] + accept_length + 300);
}

TEST(Registration, DefaultOrDrawnNameIsWrittenAfterThePrompt) {
    Bench bench;
    EXPECT_EQ(register_with(5, "key ENTER\nkey ENTER\nkey ENTER\nkey ENTER\nkey ENTER\n", bench),
              3);
    EXPECT_EQ(name_of(5), "５番");
    // The list has replaced the prompts; it shows what was written after each prompt.
    EXPECT_EQ(Bench::text_at(1, 23, 10), " ５番さん ");

    Bench again;
    EXPECT_EQ(register_with(3, "key ENTER\nkey ENTER\nkey SPACE\n", again), 3);
    EXPECT_TRUE(in_pool(player(3).name));
    EXPECT_EQ(Bench::row(22).rfind(std::string(" ").append(name_of(3)).append("さん"), 0), 0u);
}

TEST(Registration, EightFullWidthCharactersFillTheField) {
    Bench bench;
    EXPECT_EQ(register_with(2, "type あいうえおかきくけこ\n", bench), 3);
    EXPECT_EQ(Bench::text_at(22, 23, 18), "あいうえおかきく  ");
    // The ninth and tenth characters are refused byte by byte.
    EXPECT_EQ(times_played(ERROR_TUNE), 4);

    Bench ascii;
    EXPECT_EQ(register_with(2, "type abcdefghijklmnopq\nkey BS\ntype Z\nkey ENTER\n", ascii), 3);
    EXPECT_EQ(name_of(1), "abcdefghijklmnoZ");
    EXPECT_EQ(times_played(ERROR_TUNE), 1);
}

TEST(Registration, BackspaceRemovesAWholeCharacter) {
    Bench bench;
    EXPECT_EQ(register_with(2, "type たろｳ\nkey BS\ntype x\nkey BS\nkey BS\n", bench), 3);
    // After the first Backspace (half-width katakana) one column went; after x and two more,
    // the full-width ろ went whole.
    EXPECT_EQ(Bench::text_at(22, 23, 6), "た    ");
    EXPECT_EQ(cursor_column(), 24);
    EXPECT_EQ(cell_at(24, 23).code, ' ');
    EXPECT_EQ(cell_at(25, 23).code, ' ');

    Bench enter;
    EXPECT_EQ(register_with(2, "type たろｳ\nkey BS\nkey BS\nkey ENTER\n", enter), 3);
    EXPECT_EQ(name_of(1), "た");
}

TEST(Registration, RefusedKeysBeepAndChangeNothing) {
    struct Case {
        const char* keys;
        const char* name;
        int errors;
    };
    const Case cases[] = {
        {"key BS\nkey ENTER\n", "Ｑ７座長", 1},              // Backspace on an empty field
        {"key ESC\nkey TAB\ntype ok\nkey ENTER\n", "ok", 2}, // codes below 32
        {"key UP\nkey HOME\nkey SHIFT+HOME\nkey ENTER\n", "Ｑ７座長", 3},
        {"type ab\nkey LEFT\nkey ENTER\n", "a", 0}, // cursor-left sends Backspace
        {"type a b\nkey ENTER\n", "a b", 0},        // a space after the first byte
        {"key 0x7f\nkey ENTER\n", "\x7f", 0},       // DEL is an ordinary code
    };
    for (const Case& c : cases) {
        Bench bench;
        EXPECT_EQ(register_with(2, c.keys, bench), 3) << c.keys;
        EXPECT_EQ(player(1).name, sj(c.name)) << c.keys;
        EXPECT_EQ(times_played(ERROR_TUNE), c.errors) << c.keys;
    }
}

TEST(Registration, HelpHidesTheGameAndTheEntryGoesOn) {
    struct Case {
        const char* keys;
        const char* name;
    };
    const Case cases[] = {
        {"type ab\nkey HELP\nscreen\nkey HELP\ntype c\nkey ENTER\n", "abc"},
        // ")" is what HELP sends: it can never be part of a name.
        {"type a\nkey )\nscreen\nkey )\ntype b\nkey ENTER\n", "ab"},
    };
    for (const Case& c : cases) {
        Bench bench;
        std::string page_row_1;
        bench.host.on_screen = [&](std::int64_t) { page_row_1 = Bench::row(1); };
        EXPECT_EQ(register_with(2, c.keys, bench), 3) << c.keys;
        EXPECT_NE(page_row_1.find("第４章"), std::string::npos) << c.keys;
        EXPECT_EQ(name_of(1), c.name) << c.keys;
        // The screen came back with the field as it was.
        EXPECT_EQ(Bench::text_at(1, 23, 21 + static_cast<int>(std::strlen(c.name))),
                  "1 親になる最初の方＝ " + std::string(c.name))
            << c.keys;
    }

    // At the member list HELP shows the page and, once it is closed, the game begins.
    Bench list;
    EXPECT_EQ(register_with(2, "key ENTER\nkey ENTER\nkey HELP\nkey HELP\n", list), 0);
    EXPECT_EQ(times_played(READY_TUNE), 1);
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(Bench::row(r), std::string(80, ' '));
}

TEST(Registration, LeadByteWithOneByteOfRoomIsRefusedWithItsTrail) {
    // ア is 83 41: its trail byte is 'A', which must not slip in on its own.
    Bench bench;
    EXPECT_EQ(register_with(2, "type abcdefghijklmno\ntype ア\nkey ENTER\n", bench), 3);
    EXPECT_EQ(name_of(1), "abcdefghijklmno");
    EXPECT_EQ(times_played(ERROR_TUNE), 1);
    EXPECT_EQ(Bench::text_at(22, 23, 17), "abcdefghijklmno  ");

    // One byte of room still takes a one-byte character, also after a refused lead byte.
    Bench after;
    EXPECT_EQ(register_with(2, "type abcdefghijklmn\ntype あ\ntype い\ntype ｱ\nkey ENTER\n", after),
              3);
    EXPECT_EQ(name_of(1), "abcdefghijklmnあ");
    Bench kana;
    EXPECT_EQ(register_with(2, "type あいうえおかき\ntype く\ntype ｸ\nkey ENTER\n", kana), 3);
    EXPECT_EQ(name_of(1), "あいうえおかきく");
    // け is 82 AF: its trail byte alone would read as the half-width ｯ.
    Bench odd;
    EXPECT_EQ(register_with(2, "type ｱいうえおかきく\ntype け\ntype ｸ\nkey ENTER\n", odd), 3);
    EXPECT_EQ(name_of(1), "ｱいうえおかきくｸ");
    EXPECT_EQ(times_played(ERROR_TUNE), 1);
}

TEST(Registration, SevenPlayersPressingSpaceGetSevenDifferentNames) {
    for (const char* clock : {"2000-01-01 00:00:00", "2024-07-15 12:34:56"}) {
        Bench bench(clock);
        std::string keys;
        for (int n = 0; n < 8; ++n) keys += "key SPACE\n";
        EXPECT_EQ(register_with(8, keys.c_str(), bench), 3);
        std::set<std::string> names;
        for (int n = 2; n <= 8; ++n) {
            EXPECT_TRUE(in_pool(player(n).name));
            names.insert(player(n).name);
        }
        EXPECT_EQ(names.size(), 7u);
        EXPECT_EQ(std::count(std::begin(game.name_draw_marks), std::end(game.name_draw_marks), 1),
                  7);
    }
}

TEST(Registration, NoPoolNameIsGivenTwiceInARun) {
    // With all but seven names already given, the seven players get exactly those seven.
    Bench bench;
    game = GameState{};
    game.player_count = 8;
    std::set<std::string> left;
    for (int i = 0; i < NAME_POOL_SIZE; ++i) {
        bool keep = i % 15 == 3;
        game.name_draw_marks[i] = keep ? 0 : 1;
        if (keep) left.insert(random_name_pool[i]);
    }
    ASSERT_EQ(left.size(), 7u);
    std::string keys;
    for (int n = 0; n < 8; ++n) keys += "key SPACE\n";
    bench.script(keys);
    EXPECT_EQ(bench.run([] {
        install_key_definitions();
        register_players();
    }),
              3);
    std::set<std::string> given;
    for (int n = 2; n <= 8; ++n) given.insert(player(n).name);
    EXPECT_EQ(given, left);
}

TEST(Registration, MemberListAndClosingMessageRows) {
    const char* message = "    このメンバーで開始いたします。どれかキーを押してください。";
    Bench two;
    EXPECT_EQ(register_with(2, "type たろう\nkey ENTER\nkey ENTER\n", two), 3);
    EXPECT_EQ(Bench::row(21).rfind(" たろうさん", 0), 0u);
    EXPECT_EQ(Bench::text_at(42, 21, 8), "２番さん");
    EXPECT_EQ(Bench::row(22).rfind(message, 0), 0u);
    for (int r = 23; r <= 25; ++r) EXPECT_EQ(Bench::row(r), std::string(80, ' '));
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 21);
    // The word "done" passed through the stream in black and did not stay.
    EXPECT_EQ(Bench::announcements(), std::vector<std::string>{"ﾄｰﾛｸｼｭｳﾘｮｳ"});
    EXPECT_EQ(console().announcements[0].row, 21);
    EXPECT_EQ(times_played(REWARD_1_TUNE), 1);

    Bench eight;
    std::string keys = "type たろう\nkey ENTER\n";
    for (int n = 2; n <= 8; ++n) keys += "key ENTER\n";
    EXPECT_EQ(register_with(8, keys.c_str(), eight), 3);
    EXPECT_EQ(Bench::text_at(1, 21, 11), " たろうさん");
    EXPECT_EQ(Bench::text_at(42, 21, 8), "２番さん");
    EXPECT_EQ(Bench::text_at(1, 22, 9), " ３番さん");
    EXPECT_EQ(Bench::text_at(42, 22, 8), "４番さん");
    EXPECT_EQ(Bench::text_at(1, 24, 9), " ７番さん");
    EXPECT_EQ(Bench::text_at(42, 24, 8), "８番さん");
    EXPECT_EQ(Bench::row(25).rfind(message, 0), 0u);

    Bench three;
    EXPECT_EQ(register_with(3, "key ENTER\nkey ENTER\nkey ENTER\n", three), 3);
    EXPECT_EQ(Bench::text_at(1, 22, 9), " ３番さん");
    EXPECT_EQ(Bench::row(23).rfind(message, 0), 0u);
}

TEST(Registration, TheClosingKeyClearsTheBottomRowsAndPlaysReady) {
    Bench bench;
    EXPECT_EQ(register_with(2, "key ENTER\nkey ENTER\nkey x\n", bench), 0);
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(Bench::row(r), std::string(80, ' '));
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 21);
    EXPECT_EQ(times_played(READY_TUNE), 1);
    EXPECT_EQ(name_of(1), "Ｑ７座長");
    EXPECT_EQ(name_of(2), "２番");
    EXPECT_EQ(game.players[2].name[0], 0); // slots beyond the players keep empty names
}

TEST(Registration, EndsWithDoubleByteScansFromTheFirstByte) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"a", false},
        {"\x82\xa0", true},  // あ
        {"a\x82\xa0", true}, // aあ
        {"\x82\xa0"
         "a",
         false},                 // あa
        {"\xb1", false},         // ｱ: half-width katakana is one byte
        {"\x82\xa0\xb1", false}, // あｱ
        {"\x88\x9f"
         "a",
         false},                    // 亜a: the trail byte 9F lies in the lead range
        {"\x88\x9f\x88\x9f", true}, // 亜亜
        {"\x81", true},             // a lead byte alone still starts a two-byte character
        {"\x83\x41", true},         // ア: a trail byte in the ASCII range
    };
    for (const Case& c : cases) EXPECT_EQ(ends_with_double_byte(c.text), c.expected) << c.text;
}

TEST(NamePool, EveryNameFitsTheFieldAndIsWholeCharacters) {
    std::set<std::string> distinct;
    int full_width_only = 0;
    std::vector<std::size_t> mixed_lengths;
    for (const char* entry : random_name_pool) {
        std::string name(entry);
        distinct.insert(name);
        EXPECT_GE(name.size(), 4u) << sjis_to_utf8(name);
        EXPECT_LE(name.size(), 16u) << sjis_to_utf8(name);
        int wide = 0, half_kana = 0, other = 0;
        for (std::size_t i = 0; i < name.size(); ++i) {
            auto byte = static_cast<unsigned char>(name[i]);
            if (sjis_is_lead(byte)) {
                ASSERT_LT(i + 1, name.size()) << sjis_to_utf8(name);
                EXPECT_NE(sjis_to_unicode(static_cast<std::uint16_t>(
                              byte << 8 | static_cast<unsigned char>(name[i + 1]))),
                          U'\uFFFD');
                ++wide;
                ++i;
            } else if (sjis_is_half_kana(byte)) {
                ++half_kana;
            } else {
                ++other;
            }
        }
        EXPECT_EQ(other, 0) << sjis_to_utf8(name);
        if (half_kana == 0) {
            ++full_width_only;
            EXPECT_GE(wide, 2);
            EXPECT_LE(wide, 8);
        } else {
            EXPECT_GT(wide, 0) << sjis_to_utf8(name);
            mixed_lengths.push_back(name.size());
        }
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(NAME_POOL_SIZE));
    EXPECT_EQ(full_width_only, 100);
    std::sort(mixed_lengths.begin(), mixed_lengths.end());
    EXPECT_EQ(mixed_lengths, (std::vector<std::size_t>{15, 16}));
}

} // namespace
