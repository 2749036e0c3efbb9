// Where the sound device plays the beeper's events: on the game's grid, every note to the
// sample within a phrase, a phrase no later than the latency the device is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hosts/sound/schedule.h"
#include "platform/beeper.h"

namespace {

constexpr int RATE = 48000;
using Timeline = std::vector<BeeperEvent>;

// A device whose callbacks come every `frames` frames, each up to `jitter_s` late, and an audio
// thread that takes each event at the first callback after the game handed it over. Event i
// belongs to its logical time on the grid (logical 0 at wall time 0) and is handed over
// `handed_late[i]` seconds after it (a game thread woken late).
struct Played {
    std::vector<double> frames; // where each event plays
    SoundSchedule schedule;
};

Played play(const Timeline& events, const std::vector<double>& handed_late, int frames,
            double jitter_s) {
    Played run;
    run.schedule = schedule_start(RATE, frames);
    SoundClock clock;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, jitter_s);
    double period = static_cast<double>(frames) / RATE;
    std::size_t next = 0;
    for (std::int64_t k = 0; next < events.size(); ++k) {
        double wall = static_cast<double>(k) * period + jitter(random);
        std::int64_t first = k * frames;
        sound_clock_tick(clock, wall, first, frames, RATE);
        for (; next < events.size(); ++next) {
            double grid_s = static_cast<double>(events[next].time_ms) / 1000;
            double late = next < handed_late.size() ? handed_late[next] : 0.0;
            if (grid_s + late > wall) break;
            Placement p = schedule_event(run.schedule, clock, events[next], grid_s,
                                         static_cast<double>(first + 1));
            run.frames.push_back(p.frame);
        }
    }
    return run;
}

BeeperEvent tone(std::int64_t ms, int hz) {
    return {ms, true, hz, beeper_divisor(hz)};
}
BeeperEvent silence(std::int64_t ms) {
    return {ms, false, 0, beeper_divisor(1000)};
}

// The ball's ticks: 10 ms of tone every 22 ms, handed over by a game thread that wakes up to
// 15 ms late at random, on a device whose callbacks come up to 2 ms late.
TEST(Schedule, OnTheGridEveryTickIsExactAndTheTicksKeepTheirRhythm) {
    Timeline ticks;
    std::vector<double> late;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wake(0.0, 0.015);
    for (std::int64_t i = 0; i < 400; ++i) {
        ticks.push_back(tone(200 + 22 * i, 1500));
        ticks.push_back(silence(200 + 22 * i + 10));
        double w = wake(random);
        late.insert(late.end(), {w, w}); // both events of a tick leave with one wake-up
    }
    Played run = play(ticks, late, 480, 0.002);
    ASSERT_EQ(run.frames.size(), ticks.size());
    for (std::size_t i = 0; i + 1 < run.frames.size(); i += 2) {
        EXPECT_NEAR(run.frames[i + 1] - run.frames[i], 480.0, 1e-6) << "tick " << i / 2;
        if (i >= 2) {
            EXPECT_NEAR(run.frames[i] - run.frames[i - 2], 1056.0, 1e-6) << "tick " << i / 2;
        }
    }
    EXPECT_EQ(run.schedule.placed_anew, 1);
    EXPECT_EQ(run.schedule.late, 0);
}

// However large the device's buffers, no more latency is asked for than the game can bear; where
// a buffer and a half fit within it, a phrase handed over in time plays within it.
TEST(Schedule, APhrasePlaysWithinTheLatencyBound) {
    for (int frames : {64, 256, 480, 1024, 1440, 2048, 4096, 8192}) {
        SCOPED_TRACE(frames);
        SoundSchedule s = schedule_start(RATE, frames);
        EXPECT_LE(s.latency_s, SCHEDULE_MAX_LATENCY_S);
        double buffer_s = static_cast<double>(frames) / RATE;
        if (1.5 * buffer_s + 0.005 > SCHEDULE_MAX_LATENCY_S) {
            EXPECT_EQ(s.latency_s, SCHEDULE_MAX_LATENCY_S);
            continue;
        }
        Timeline phrases;
        for (std::int64_t i = 0; i < 20; ++i) {
            phrases.push_back(tone(100 + 300 * i, 880));
            phrases.push_back(silence(100 + 300 * i + 50));
        }
        Played run = play(phrases, {}, frames, 0.001);
        ASSERT_EQ(run.frames.size(), phrases.size());
        for (std::size_t i = 0; i < phrases.size(); i += 2) {
            double belongs = static_cast<double>(phrases[i].time_ms) * RATE / 1000;
            // A frame of slack for the filtered device clock.
            EXPECT_LE(run.frames[i] - belongs, SCHEDULE_MAX_LATENCY_S * RATE + 1) << "phrase " << i;
        }
    }
}

// A tune of five 30 ms notes whose game thread stalls for 100 ms before the third note and then
// makes the time up, handing the rest over at once: the third note sounds as soon as it can, so
// the note before it lasts longer; every note after it keeps its length. No note is cut short.
TEST(Schedule, ALateEventSoundsAtOnceAndNoNoteIsCutShort) {
    Timeline tune = {tone(100, 1000), tone(130, 1100), tone(160, 1200),
                     tone(190, 1300), tone(220, 1400), silence(250)};
    Played run = play(tune, {0, 0, 0.100, 0.070, 0.040, 0.010}, 480, 0.0);
    ASSERT_EQ(run.frames.size(), tune.size());
    EXPECT_EQ(run.schedule.late, 1);
    std::vector<double> lengths;
    for (std::size_t i = 0; i + 1 < run.frames.size(); ++i)
        lengths.push_back(run.frames[i + 1] - run.frames[i]);
    EXPECT_NEAR(lengths[0], 1440.0, 1e-6);
    EXPECT_GT(lengths[1], 1440.0 + 0.050 * RATE);
    for (std::size_t i = 2; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], 1440.0, 1e-6) << i;
}

} // namespace
