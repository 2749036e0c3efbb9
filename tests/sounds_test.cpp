// The tunes: their steps, their lengths and the silence they leave behind.
#include "base/sounds.h"
#include "tests/bench.h"

namespace {

struct Tune {
    const char* name;
    void (*play)();
    int steps;     // tones before the closing end_sound
    int length_ms; // from the first tone to the tune's return
    int first_hz, last_hz;
};

constexpr Tune TUNES[] = {
    {"sound_error", sound_error, 140, 280, 750, 1000},
    {"sound_reward_1", sound_reward_1, 2, 500, 1750, 1400},
    {"sound_reward_2", sound_reward_2, 4, 900, 1750, 1400},
    {"sound_reward_3", sound_reward_3, 6, 1300, 1750, 1400},
    {"sound_black_hole", sound_black_hole, 5 * 126 + 651, 2562, 500, 200},
    {"sound_miss", sound_miss, 41, 820, 300, 100},
    {"sound_goodbye", sound_goodbye, 4, 400, 415, 880},
    {"sound_jingle", sound_jingle, 9, 900, 2400, 2400},
    {"sound_accept", sound_accept, 2, 200, 2600, 2800},
    {"sound_ready", sound_ready, 3, 300, 1100, 2200},
    {"sound_refuse", sound_refuse, 11, 220, 200, 250},
    {"sound_pass", sound_pass, 30, 240, 2200, 2250},
    {"sound_ask_quit", sound_ask_quit, 501, 1002, 500, 1500},
    {"sound_usage", sound_usage, 5, 850, 849, 1800},
    {"sound_call_parent", sound_call_parent, 2, 400, 1890, 1260},
    {"sound_panic", sound_panic, 15, 375, 880, 1760},
    {"sound_game_over", sound_game_over, 100, 700, 280, 1100},
};

TEST(Tunes, EachHasItsStepsAndLengthAndEndsSilentAt2000Hz) {
    for (const Tune& tune : TUNES) {
        SCOPED_TRACE(tune.name);
        Bench bench;
        bench.run([&] { tune.play(); });
        const std::vector<BeeperEvent>& events = Bench::timeline();
        ASSERT_GE(events.size(), 3u);
        // Steps follow one another without a silence; only end_sound's closes the tune.
        for (std::size_t i = 0; i + 1 < events.size(); ++i) ASSERT_TRUE(events[i].on) << i;
        const BeeperEvent& closing_tone = events[events.size() - 2];
        const BeeperEvent& closing_silence = events.back();
        EXPECT_EQ(static_cast<int>(events.size()) - 2, tune.steps);
        EXPECT_EQ(events.front().time_ms, 0);
        EXPECT_EQ(events.front().hz, tune.first_hz);
        EXPECT_EQ(events[events.size() - 3].hz, tune.last_hz);
        // The closing 2000 Hz is never heard: the silence comes at the same moment.
        EXPECT_EQ(closing_tone.hz, 2000);
        EXPECT_FALSE(closing_silence.on);
        EXPECT_EQ(closing_silence.time_ms, closing_tone.time_ms);
        EXPECT_EQ(logical_now_ms(), tune.length_ms);
        EXPECT_FALSE(beeper().on);
        EXPECT_EQ(beeper().divisor, beeper_divisor(2000));
    }
}

TEST(Tunes, GameOverRestsTwoHundredMillisecondsAfterItsTones) {
    Bench bench;
    bench.run([] { sound_game_over(); });
    EXPECT_EQ(Bench::timeline().back().time_ms, 500);
    EXPECT_EQ(logical_now_ms(), 700);
}

TEST(Tunes, BlackHoleSweepsIncludeBothEnds) {
    Bench bench;
    bench.run([] { sound_black_hole(); });
    std::vector<int> hz = Bench::tones();
    // Five waves of 126 values, each turning on the value the one before ended with.
    for (int wave = 0; wave < 5; ++wave) {
        SCOPED_TRACE(wave);
        int start = wave % 2 == 0 ? 500 : 1500, end = wave % 2 == 0 ? 1500 : 500;
        EXPECT_EQ(hz[static_cast<std::size_t>(wave * 126)], start);
        EXPECT_EQ(hz[static_cast<std::size_t>(wave * 126 + 1)], start + (end - start) / 125);
        EXPECT_EQ(hz[static_cast<std::size_t>(wave * 126 + 125)], end);
    }
    // Then the long fall from 1500 down to 200 in steps of 2.
    EXPECT_EQ(hz[630], 1500);
    EXPECT_EQ(hz[631], 1498);
    EXPECT_EQ(hz[630 + 650], 200);
}

TEST(Tunes, StepsLastTheirOwnTimes) {
    Bench bench;
    bench.run([] { sound_usage(); });
    std::vector<std::int64_t> times;
    for (const BeeperEvent& e : Bench::timeline()) times.push_back(e.time_ms);
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 150, 300, 450, 600, 850, 850}));
    EXPECT_EQ(Bench::tones(), (std::vector<int>{849, 900, 1125, 1350, 1800, 2000}));
}

} // namespace
