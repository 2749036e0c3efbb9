// A replay over a live host of the test's own, whose clock moves only when it is asked to wait
// (or stalls when told to): the replay's pace, the end at a key, a stall not raced through,
// the sound at its live time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/live/live_host.h"
#include "hosts/record/replay_host.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/speech.h"

namespace {

class FakeLiveHost : public LiveHost {
  public:
    std::int64_t wall = 5000;            // the live host's clock
    std::vector<std::int64_t> deadlines; // each wait the replay asked for, in live time
    std::int64_t key_at = -1;            // a key pressed at this live time
    std::int64_t stall_at = -1;          // the first wait that reaches this live time...
    std::int64_t stall_ms = 0;           // ...comes back this late
    std::vector<BeeperEvent> heard;      // what reached the sound, in live time

    std::int64_t now_ms() override { return wall; }
    std::int64_t wait_live_until(std::int64_t deadline_ms) override {
        deadlines.push_back(deadline_ms);
        wall = std::max(wall, deadline_ms);
        if (stall_at >= 0 && wall >= stall_at) {
            wall += stall_ms;
            stall_at = -1;
        }
        gather();
        return wall;
    }
    void wait_for_input() override { ADD_FAILURE() << "a replay never waits for the player"; }
    void read_input() override { gather(); }
    void beeper_changed(const BeeperEvent& event) override { heard.push_back(event); }

  private:
    void gather() {
        if (key_at >= 0 && wall >= key_at) {
            keys_.push_back(LiveKey{0, "x", wall});
            key_at = -1;
        }
    }
};

// Three waits of the game with a tone between and a look at the keyboard, then a key read.
void body() {
    pause_ms(200);
    tone(2000);
    pause_ms(300);
    poll_key();
    pause_ms(500);
    read_key();
}

struct ReplayRun {
    bool stopped = false; // ended by a key on the live host
    int status = -1;
};

ReplayRun replay_on(FakeLiveHost& live, double speed) {
    ReplayHost replay(live, 0, speed);
    replay.add_bytes("a", 1500); // the recording's one key, after the three waits
    replay.begin();
    ReplayRun run;
    try {
        run.status = run_headless(replay, body);
    } catch (const ReplayStopped&) {
        run.stopped = true;
    }
    set_host(nullptr);
    return run;
}

TEST(ReplayHost, KeepsTheGamesPaceOnTheLiveClockAtAnySpeed) {
    struct Case {
        double speed;
        std::vector<std::int64_t> deadlines; // from the start, in live time
        std::int64_t tone_at;
    };
    const Case cases[] = {
        {1, {200, 500, 1000, 1500}, 200},
        {2, {100, 250, 500, 750}, 100},
        {0.5, {400, 1000, 2000, 3000}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        FakeLiveHost live;
        const std::int64_t start = live.wall;
        const ReplayRun run = replay_on(live, c.speed);
        EXPECT_FALSE(run.stopped);
        EXPECT_EQ(run.status, 0); // the recording's key read, the game returned
        std::vector<std::int64_t> want;
        for (std::int64_t ms : c.deadlines) want.push_back(start + ms);
        EXPECT_EQ(live.deadlines, want);
        ASSERT_FALSE(live.heard.empty());
        EXPECT_TRUE(live.heard[0].on);
        EXPECT_EQ(live.heard[0].time_ms, start + c.tone_at);
    }
}

// Any key pressed on the live host ends the replay, seen at the next wait or look.
TEST(ReplayHost, AKeyOnTheLiveHostEndsTheReplay) {
    for (std::int64_t after : {150, 350, 900}) {
        SCOPED_TRACE(after);
        FakeLiveHost live;
        live.key_at = live.wall + after;
        const ReplayRun run = replay_on(live, 1);
        EXPECT_TRUE(run.stopped);
        EXPECT_LE(live.deadlines.size(), 3u);
    }
}

// A stall of the live host (a suspension, a terminal too small) is not raced through: the
// waits after it keep their lengths from the present; lateness within the clock's slack is
// made up as the game's own clock makes it up.
TEST(ReplayHost, AStallMovesTheReplayOnFromThePresent) {
    struct Case {
        std::int64_t stall_ms;
        std::vector<std::int64_t> deadlines;
    };
    const Case cases[] = {
        {3000, {200, 3500, 4000, 4500}},
        {CLOCK_MAX_BEHIND_MS, {200, 500, 1000, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall_ms);
        FakeLiveHost live;
        const std::int64_t start = live.wall;
        live.stall_at = start + 200;
        live.stall_ms = c.stall_ms;
        replay_on(live, 1);
        std::vector<std::int64_t> want;
        for (std::int64_t ms : c.deadlines) want.push_back(start + ms);
        EXPECT_EQ(live.deadlines, want);
    }
}

// A replay keeps nothing of what the game said: the live host hears it and speaks it, and a
// record of every utterance would grow for as long as the replay runs.
TEST(ReplayHost, KeepsNoRecordOfWhatTheGameSaid) {
    FakeLiveHost live;
    SpeechRecord heard; // as a live host that speaks listens
    SpeechSubscription listening(&heard);
    ReplayHost replay(live, 0, 1);
    replay.add_bytes("a", 1000);
    replay.begin();
    run_headless(replay, [] {
        for (int i = 0; i < 3; ++i) {
            print_stream("round %d", i);
            pause_ms(100);
        }
        read_key();
    });
    set_host(nullptr);
    EXPECT_EQ(heard.utterances.size(), 3u);
    EXPECT_TRUE(replay.utterances().empty());
}

} // namespace
