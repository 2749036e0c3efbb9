// Keyboard, beeper, clock and random numbers of the emulated PC.
#include "tests/bench.h"

namespace {

TEST(Random, SeededWithOneGivesTheMachinesSequence) {
    Bench bench;
    bench.run([] {
        seed_random(1);
        std::vector<int> values;
        for (int i = 0; i < 5; ++i) values.push_back(next_random());
        EXPECT_EQ(values, (std::vector<int>{346, 130, 10982, 1090, 11656}));
    });
}

// The first draw must come before any seed_random call, since it shows what a fresh run starts
// from. Seed 0x10001 loses its top bit and acts as seed 1, so 346 comes out again.
TEST(Random, UnseededStartsFromOneAndSeedsKeepSixteenBits) {
    Bench bench;
    bench.run([] {
        int first = next_random();
        seed_random(1);
        EXPECT_EQ(first, next_random());
        seed_random(0x10001);
        EXPECT_EQ(next_random(), 346);
        // 32-bit product, rounded down: never n itself.
        for (int i = 0; i < 1000; ++i) {
            int v = random_below(37);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 37);
        }
    });
}

// Polling at 0 ms returns -1 and leaves the clock where it was. Both keys arrive at 100 ms, as no
// wait stands between them, so the second read needs no further pause and the last poll finds
// nothing left.
TEST(Keyboard, PollDoesNotWaitAndNothingIsDeliveredTwice) {
    Bench bench;
    bench.script("wait 100\nkey a\nkey b\n");
    bench.run([] {
        EXPECT_EQ(poll_key(), -1); // the key arrives at 100 ms
        EXPECT_EQ(logical_now_ms(), 0);
        pause_ms(100);
        EXPECT_EQ(poll_key(), 'a');
        EXPECT_EQ(read_key(), 'b');
        EXPECT_EQ(poll_key(), -1);
    });
}

// The blocking read itself moves logical time on to the key's arrival, so no pause_ms is needed
// here.
TEST(Keyboard, ReadWaitsForTheKeysArrival) {
    Bench bench;
    bench.script("wait 250\nkey x\n");
    bench.run([] {
        EXPECT_EQ(read_key(), 'x');
        EXPECT_EQ(logical_now_ms(), 250);
    });
}

// The script is loaded before the redefinitions, yet the second F3 sends the new text: a
// definition is looked up when the key's turn comes, not when the script is read.
TEST(Keyboard, ProgrammableKeysSendTheirDefinitionInForce) {
    Bench bench;
    bench.script("key F3\nkey F3\nkey HELP\nkey LEFT\n");
    bench.run([] {
        char buffer[KEY_DEFINITION_BYTES];
        get_key_definition(3, buffer);
        EXPECT_EQ(static_cast<unsigned char>(buffer[0]), KEY_LABEL_MARK);
        // The label is shown, not sent.
        EXPECT_EQ(read_key(), 0x1b);
        EXPECT_EQ(read_key(), 'U');
        // The space after \xfe also ends the hex escape; without it the F03 would be taken as more
        // hex digits. Only the byte behind the label is delivered.
        set_key_definition(3, "\xfe F03 \x7f");
        EXPECT_EQ(read_key(), 0x7f);
        set_key_definition(30, ")");
        EXPECT_EQ(read_key(), ')');
        EXPECT_EQ(read_key(), 8);
    });
}

TEST(Keyboard, DefinitionsAreCutToWhatTheKeyHolds) {
    Bench bench;
    bench.run([] {
        // Capacity depends on the key: key 21 keeps 6 of these 10 characters, while key 1 below
        // keeps 16 of 20.
        set_key_definition(21, "abcdefghij");
        char buffer[KEY_DEFINITION_BYTES];
        get_key_definition(21, buffer);
        EXPECT_STREQ(buffer, "abcdef");
        set_key_definition(1, "0123456789abcdefghij");
        get_key_definition(1, buffer);
        EXPECT_STREQ(buffer, "0123456789abcdef");
    });
}

TEST(Beeper, DivisorsAreTheMachinesRoundedQuotients) {
    struct Case {
        int hz, divisor;
    };
    // The divisor is 2457600 / hz, rounded to nearest and held within 1 to 65536. So 38 Hz gives
    // 64673.7, hence 64674; 37 Hz would give 66422 and is capped; 5000000 Hz would round to 0 and
    // is raised to 1.
    const Case cases[] = {{0, 65536},  {37, 65536},  {38, 64674},  {1000, 2458},
                          {3000, 819}, {11475, 214}, {2457600, 1}, {5000000, 1}};
    for (const Case& c : cases) EXPECT_EQ(beeper_divisor(c.hz), c.divisor) << c.hz;
    EXPECT_DOUBLE_EQ(beeper_pitch(65536), 37.5);
}

TEST(Beeper, EventsAreStampedWithLogicalTime) {
    Bench bench;
    bench.run([] {
        tone(0); // the lowest pitch, not a failure
        pause_ms(2);
        tone(1000);
        // A zero pause adds no time, so silence() is stamped 2 + 0 + 3 = 5 ms.
        pause_ms(0);
        pause_ms(3);
        silence();
    });
    const auto& t = Bench::timeline();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].time_ms, 0);
    EXPECT_EQ(t[0].divisor, 65536);
    EXPECT_EQ(t[1].time_ms, 2);
    EXPECT_EQ(t[1].hz, 1000);
    EXPECT_EQ(t[2].time_ms, 5);
    EXPECT_FALSE(t[2].on);
}

TEST(Clock, CalendarFollowsTheVirtualClock) {
    Bench bench("1998-12-31 23:59:58");
    bench.run([] {
        int y, mo, d, h, mi, s;
        read_date(y, mo, d);
        read_time(h, mi, s);
        EXPECT_EQ(y * 10000 + mo * 100 + d, 19981231);
        EXPECT_EQ(h * 10000 + mi * 100 + s, 235958);
        long start = seconds_now();
        // From 23:59:58 this passes midnight by half a second. The seconds count whole, so 2500 ms
        // adds 2, and day, month and year all roll over.
        pause_ms(2500);
        EXPECT_EQ(seconds_now(), start + 2);
        read_date(y, mo, d);
        EXPECT_EQ(y * 10000 + mo * 100 + d, 19990101);
    });
}

TEST(HeadlessHost, TheProgramsEndIsSeenWithoutEndingTheTests) {
    Bench bench;
    EXPECT_EQ(bench.run([] { end_program(1); }), 1);
    // With no script there is no key to wait for, and the run ends with 3 instead of hanging.
    EXPECT_EQ(bench.run([] { read_key(); }), 3);
}

TEST(HeadlessHost, ScriptLinesThatCannotBeReadAreNamed) {
    HeadlessHost host(0);
    std::string error;
    EXPECT_FALSE(load_script("key a\nkey NOPE\n", host, error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(load_script("wait soon\n", host, error));
    EXPECT_TRUE(load_script("# comment\n\nkey 0x1b\ntype ab c\nscreen\n", host, error));
}

TEST(HeadlessHost, TypedTextArrivesAsShiftJisBytes) {
    Bench bench;
    bench.script("type aル b\n");
    bench.run([] {
        std::string bytes;
        // Five reads take the whole text: the katakana is two bytes, and the blank inside the
        // typed text counts as a key.
        for (int i = 0; i < 5; ++i) bytes += static_cast<char>(read_key());
        EXPECT_EQ(bytes, "a\x83\x8b b");
    });
}

} // namespace
