// The programmable keys: the game's own while it runs, the player's again at every end.
#include "tests/bench.h"

#include "base/state.h"
#include "game/start.h"
#include "players/keys.h"
#include "wheel/title.h"

namespace {

using Definitions = std::vector<std::string>;

Definitions definitions_in_force() {
    Definitions all;
    for (int number = 1; number <= KEY_NUMBER_COUNT; ++number) {
        char buffer[KEY_DEFINITION_BYTES];
        get_key_definition(number, buffer);
        all.emplace_back(buffer, KEY_DEFINITION_BYTES);
    }
    return all;
}

TEST(GameKeys, EveryKeySendsItsOneCodeAndFunctionKeysKeepALabel) {
    Bench bench;
    bench.run([] {
        install_key_definitions();
        for (int number = 1; number <= KEY_NUMBER_COUNT; ++number) {
            SCOPED_TRACE(number);
            int expected = number <= 20   ? KEY_FUNCTION_CODE
                           : number <= 24 ? '!'
                                          : "\x0b\x08\x0c\x0a\x1a)\x1e"[number - 25];
            std::string_view sends = keyboard_key_sends(number);
            ASSERT_EQ(sends.size(), 1u);
            EXPECT_EQ(static_cast<unsigned char>(sends[0]), expected);
        }
        char label[KEY_DEFINITION_BYTES];
        get_key_definition(7, label);
        EXPECT_EQ(std::string(label), "\xfe F07 \x7f");
        get_key_definition(10, label);
        EXPECT_EQ(std::string(label), "\xfe F10 \x7f");
        get_key_definition(17, label);
        EXPECT_EQ(std::string(label), "\x7f"); // no label on the shifted keys
    });
}

TEST(GameKeys, PressedKeysDeliverTheGamesCodes) {
    Bench bench;
    bench.script("key F3\nkey SHIFT+F7\nkey HELP\nkey LEFT\nkey ROLLUP\nkey DEL\nkey HOME\n");
    bench.run([] {
        install_key_definitions();
        EXPECT_EQ(read_key(), KEY_FUNCTION_CODE);
        EXPECT_EQ(read_key(), KEY_FUNCTION_CODE);
        EXPECT_EQ(read_key(), KEY_HELP);
        EXPECT_EQ(read_key(), KEY_BACKSPACE);
        EXPECT_EQ(read_key(), '!');
        EXPECT_EQ(read_key(), '!');
        EXPECT_EQ(read_key(), 26);
        EXPECT_EQ(poll_key(), -1);
    });
}

TEST(GameKeys, SaveAndRestoreBringBackWhateverWasInForce) {
    Bench bench;
    bench.run([] {
        set_key_definition(3, "\xfe MINE dir\r");
        set_key_definition(30, "help");
        Definitions before = definitions_in_force();
        save_key_definitions();
        install_key_definitions();
        EXPECT_NE(definitions_in_force(), before);
        restore_key_definitions();
        EXPECT_EQ(definitions_in_force(), before);
    });
}

// A function key is a character in a name: its echo takes a cell like any other, so that
// erasing it takes away that cell and not the character typed before it.
TEST(GameKeys, FunctionKeyInANameIsEchoedAndErasedLikeACharacter) {
    game = GameState{};
    Bench bench;
    bench.script("type ab\nkey F1\nkey BS\nkey BS\ntype x\nscreen\nkey ENTER\n");
    std::string field_row;
    bench.host.on_screen = [&](std::int64_t) { field_row = Bench::row(23); };
    bench.run([] { program_start({"2"}); });
    EXPECT_STREQ(player(1).name, "ax");
    EXPECT_EQ(field_row.substr(0, field_row.find_last_not_of(' ') + 1), "1 親になる最初の方＝ ax");
}

// Every way the program ends gives the keys back as they were before it started: the usage
// text, and leaving a game (ESC at the first bet, then RETURN to the quit question).
TEST(GameKeys, RestoredAtEveryEnd) {
    const std::vector<std::vector<std::string>> command_lines = {
        {}, {"taro"}, {"a", "b"}, {"?"}, {"9"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
    };
    for (const auto& arguments : command_lines) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        game = GameState{};
        title_state() = TitleState{};
        Bench bench;
        bench.script("key ESC\nkey ENTER\n");
        Definitions before;
        int status = bench.run([&] {
            set_key_definition(1, "\xfe MINE hello\r");
            set_key_definition(26, "\x1b\x44");
            before = definitions_in_force();
            program_start(arguments);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(definitions_in_force(), before);
        EXPECT_TRUE(console().cursor_visible);
        EXPECT_TRUE(console().function_line_visible);
    }
}

} // namespace
