// The game's waits on a real clock: a grid of deadlines that a busy machine cannot stretch, moved
// to the present only where the game really stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "hosts/live/live_host.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"

namespace {

// A real-time host on a made-up clock, on a machine that wakes the game late by whatever the
// test says. It is a LiveHost, so the game's waits and keys go through the live hosts' own
// code; only the clock, the keys' arrival and the stops are the test's. Like the terminal host
// it says when the process was continued after a stop.
struct BusyMachine : LiveHost {
    std::int64_t real = 1000;      // the host's clock: the game starts a second in
    std::deque<std::int64_t> late; // how late each wake-up comes; on time when none is left
    std::int64_t stop_ms = 0;      // the process is stopped this long during the next wait
    bool held = false;             // the game is held (as by a terminal too small)
    struct Key {
        std::int64_t arrival;
        char byte;
    };
    std::deque<Key> keys;
    std::vector<std::int64_t> returns; // the host's clock whenever a pause returned

    std::int64_t now_ms() override { return real; }
    std::int64_t wait_live_until(std::int64_t deadline_ms) override {
        if (stop_ms > 0) {
            real += stop_ms;
            stop_ms = 0;
            note_resumed();
        }
        if (real < deadline_ms) {
            real = deadline_ms;
            if (!late.empty()) {
                real += late.front();
                late.pop_front();
            }
        }
        returns.push_back(real);
        return real;
    }
    void wait_for_input() override {
        if (keys_.empty()) {
            real = std::max(real, keys.front().arrival);
            read_input();
        }
    }
    void read_input() override {
        while (!keys.empty() && keys.front().arrival <= real) {
            keys_.push_back(LiveKey{0, std::string(1, keys.front().byte), real});
            keys.pop_front();
        }
    }
    bool game_held() const override { return held; }
    std::time_t calendar_now() override { return 0; }

    // The host's clock between one pause's return and the next's, from the `first`th on.
    std::vector<std::int64_t> gaps(std::size_t first) const {
        std::vector<std::int64_t> result;
        for (std::size_t i = first + 1; i < returns.size(); ++i)
            result.push_back(returns[i] - returns[i - 1]);
        return result;
    }
};

template <typename Body>
void run_on(BusyMachine& machine, Body body) {
    pc_reset();
    set_host(&machine);
    body();
    set_host(nullptr);
}

void pauses(int count, int ms) {
    for (int i = 0; i < count; ++i) pause_ms(ms);
}

TEST(RealTime, LateWakeUpsAreMadeUpByTheNextWaits) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> late;
    };
    const Case cases[] = {
        {"every wake-up 3 ms late", std::vector<std::int64_t>(200, 3)},
        {"one wake-up 40 ms late", {0, 0, 0, 40}},
        {"every other wake-up 21 ms late", {21, 0, 21, 0, 21, 0, 21, 0, 21, 0, 21}},
        {"one wake-up as late as may still be made up", {0, CLOCK_MAX_BEHIND_MS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyMachine machine;
        machine.late.assign(c.late.begin(), c.late.end());
        std::vector<std::int64_t> grid;
        run_on(machine, [&] {
            for (int i = 0; i < 200; ++i) {
                pause_ms(22);
                grid.push_back(logical_now_ms());
            }
        });
        // Every deadline on the grid, never a wait cut short of it.
        for (std::size_t i = 0; i < grid.size(); ++i) {
            EXPECT_EQ(grid[i], 1000 + 22 * static_cast<std::int64_t>(i + 1)) << "pause " << i;
            EXPECT_GE(machine.returns[i], grid[i]) << "pause " << i;
        }
        // The whole stretch lasts its logical length: only the last wake-up's lateness, if it
        // had any, is left over.
        std::int64_t last_late = c.late.size() >= 200 ? c.late[199] : 0;
        EXPECT_EQ(machine.real, 1000 + 200 * 22 + last_late);
    }
}

// The game computes for `stall` ms between two stretches of the ball's moves.
TEST(RealTime, AStallIsMadeUpUpToTheBoundAndBeyondItReanchorsOnceWithoutRacing) {
    for (std::int64_t stall : {100, 200, 1000, 60000}) {
        SCOPED_TRACE(stall);
        BusyMachine machine;
        run_on(machine, [&] {
            pauses(10, 22);
            machine.real += stall;
            pauses(30, 22);
        });
        std::int64_t stalled_at = 1000 + 10 * 22 + stall;
        std::vector<std::int64_t> after = machine.gaps(10);
        if (stall - 22 <= CLOCK_MAX_BEHIND_MS) {
            // Made up: the waits after the stall end at once until the grid is reached again.
            EXPECT_EQ(machine.real, 1000 + 40 * 22);
            EXPECT_EQ(logical_now_ms(), 1000 + 40 * 22);
        } else {
            // The first wait after the stall ends at once and the grid starts there; every
            // later one lasts its whole length.
            EXPECT_EQ(machine.returns[10], stalled_at);
            EXPECT_EQ(after, std::vector<std::int64_t>(29, 22));
            EXPECT_EQ(machine.real, stalled_at + 29 * 22);
            EXPECT_EQ(logical_now_ms(), machine.real);
        }
    }
}

TEST(RealTime, AKeyThatCameLateMovesTheGridToItsArrivalAndOneAlreadyThereDoesNot) {
    BusyMachine machine;
    machine.keys = {{1066 + 5000, 'a'}, {1066 + 5001, 'b'}};
    std::int64_t taken_a = 0, taken_b = 0, after_b = 0;
    run_on(machine, [&] {
        pauses(3, 22);
        EXPECT_EQ(read_key(), 'a');
        taken_a = keyboard().last_taken_ms;
        pauses(5, 22);
        // 'b' came while the game paused: it was waiting when asked for.
        EXPECT_EQ(read_key(), 'b');
        taken_b = keyboard().last_taken_ms;
        after_b = logical_now_ms();
        pauses(5, 22);
    });
    EXPECT_EQ(taken_a, 6066);
    EXPECT_EQ(taken_b, 6066 + 5 * 22);
    EXPECT_EQ(after_b, 6066 + 5 * 22);
    // Once after the key, every wait lasts its whole length: nothing to catch up.
    EXPECT_EQ(machine.gaps(3), std::vector<std::int64_t>(9, 22));
    EXPECT_EQ(machine.returns[3], 6066 + 22);
}

// The game woke 15 ms late; a key pressed in those 15 ms is taken at the grid's time, and the
// next wait makes the 15 ms up.
TEST(RealTime, KeysTakenAtAPollCarryTheGridsTime) {
    BusyMachine machine;
    machine.late = {15};
    machine.keys = {{1030, 'x'}};
    run_on(machine, [&] {
        pause_ms(22);
        EXPECT_EQ(poll_key(), 'x');
        EXPECT_EQ(keyboard().last_taken_ms, 1022);
        EXPECT_EQ(logical_now_ms(), 1022);
        pause_ms(22);
    });
    EXPECT_EQ(machine.returns, (std::vector<std::int64_t>{1037, 1044}));
}

TEST(RealTime, ASuspensionReanchorsOnceHoweverShort) {
    for (std::int64_t stop : {10, 30, 100, 5000}) {
        SCOPED_TRACE(stop);
        BusyMachine machine;
        run_on(machine, [&] {
            pauses(5, 22);
            machine.stop_ms = stop;
            pauses(10, 22);
        });
        // Stopped while it waited for the sixth deadline: the grid goes on from the moment the
        // process was continued, and no wait after it is cut short.
        std::int64_t continued = 1000 + 5 * 22 + stop;
        EXPECT_EQ(machine.returns[5], std::max(continued, std::int64_t{1000 + 6 * 22}));
        EXPECT_EQ(machine.gaps(5), std::vector<std::int64_t>(9, 22));
        EXPECT_EQ(logical_now_ms(), machine.real);
    }
}

// Keys that come while the game is held wait, in order, and reach it once it is shown again;
// none is lost and none is taken by a look at the keyboard meanwhile.
TEST(RealTime, KeysWaitWhileTheGameIsHeld) {
    BusyMachine machine;
    machine.keys = {{1010, 'a'}, {1020, 'b'}};
    run_on(machine, [&] {
        machine.held = true;
        pauses(2, 22);
        EXPECT_EQ(poll_key(), -1);
        int pc_key = 0;
        std::string bytes;
        EXPECT_FALSE(machine.take_input(pc_key, bytes));
        machine.held = false;
        EXPECT_EQ(poll_key(), 'a');
        EXPECT_EQ(poll_key(), 'b');
        EXPECT_EQ(poll_key(), -1);
    });
}

} // namespace
