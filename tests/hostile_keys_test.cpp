// Keys no keyboard of the old machine sends: lead bytes cut off by whatever key comes next,
// bytes that are no character at all. The name stays whole characters and the screen shows
// what the name holds.
#include "tests/group_bench.h"

#include "fuzz/invariants.h"
#include "players/keys.h"
#include "players/registration.h"

namespace {

using namespace group_bench;

struct CutCase {
    const char* keys; // at player 1's name prompt; the script ends at player 2's
    const char* name; // UTF-8
    int refusals;     // error tunes
};

// A lead byte (0x81, 0x82, 0x9F, 0xE0) followed by what cannot be its trail byte.
constexpr CutCase CUT_CASES[] = {
    {"type ab\nkey 0x81\nkey ENTER\n", "ab", 0},
    {"type あ\nkey 0x82\nkey ENTER\n", "あ", 0},
    {"key 0x81\nkey ENTER\n", "Ｑ７座長", 0},
    // Backspace removes the last character shown, never half of one.
    {"type あ\nkey 0x82\nkey BS\ntype z\nkey ENTER\n", "z", 0},
    {"type いう\nkey 0x9F\nkey BS\nkey ENTER\n", "い", 0},
    {"type ab\nkey 0xE0\nkey BS\nkey ENTER\n", "a", 0},
    // A control code is refused as ever, and the lead byte goes with it.
    {"type x\nkey 0x81\nkey TAB\nkey ENTER\n", "x", 1},
    {"type x\nkey 0x81\nkey ESC\ntype y\nkey ENTER\n", "xy", 1},
    {"type x\nkey 0x81\nkey SPACE\ntype y\nkey ENTER\n", "x y", 0},
    {"key 0x81\nkey SPACE\n", "Ｑ７座長", 0},
    {"type x\nkey 0x81\nkey HELP\nkey HELP\nkey ENTER\n", "x", 0},
    // A lead byte after a lead byte is its trail: 81 81 is ＝.
    {"key 0x81\nkey 0x81\nkey ENTER\n", "＝", 0},
    // The last two bytes of room: a lead byte cut off there leaves room for the next one.
    {"type あいうえおかき\nkey 0x82\nkey ENTER\n", "あいうえおかき", 0},
    // A byte that is no character is held as one and shown as the replacement glyph.
    {"type あいうえおかき\nkey 0x82\nkey 0xFD\nkey ENTER\n", "あいうえおかき\uFFFD", 0},
};

TEST(HostileKeys, ALeadByteCutOffNeverStaysInAName) {
    for (const CutCase& c : CUT_CASES) {
        SCOPED_TRACE(c.keys);
        game = GameState{};
        game.player_count = 2;
        Bench bench;
        bench.script(c.keys);
        EXPECT_EQ(bench.run([] {
            install_key_definitions();
            register_players();
        }),
                  3);
        EXPECT_EQ(name_of(1), c.name);
        EXPECT_EQ(times_played(ERROR_TUNE), c.refusals);
        // The screen shows the name as it is held, and nothing after it.
        std::string shown = Bench::text_at(22, 23, 59);
        const std::string expected = sjis_to_utf8(player(1).name);
        EXPECT_EQ(shown.substr(0, expected.size()), expected);
        InvariantWatch watch;
        EXPECT_EQ(check_invariants(watch), "");
    }
}

} // namespace
