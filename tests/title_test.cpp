// The title spiral: where the ball runs, what it leaves behind, and its ticks.
#include "tests/bench.h"

#include <set>
#include <utility>

#include "base/state.h"
#include "game/start.h"
#include "wheel/title.h"

namespace {

using Point = std::pair<int, int>; // column, row

constexpr std::uint16_t BALL = 0x819C; // ●

// Looks at the screen whenever the game waits: during the spiral that is while the ball
// stands drawn, before its row is erased.
struct BallWatcher : HeadlessHost {
    BallWatcher() : HeadlessHost(0) {}
    std::vector<Point> path;
    std::vector<int> balls_per_wait;
    std::vector<int> colours;
    void wait_until(std::int64_t deadline_ms) override {
        int balls = 0;
        for (int row = 1; row <= SCREEN_ROWS; ++row)
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const Cell& cell = cell_at(column, row);
                if (cell.code == BALL && cell.part == CELL_LEFT) {
                    ++balls;
                    path.emplace_back(column, row);
                    colours.push_back(cell.colour);
                }
            }
        balls_per_wait.push_back(balls);
        HeadlessHost::wait_until(deadline_ms);
    }
};

std::vector<Point> watch_title(BallWatcher& watcher) {
    title_state() = TitleState{};
    run_headless(watcher, [] { title_animation(); });
    set_host(nullptr);
    return watcher.path;
}

TEST(Title, BallRunsElevenLapsIntoTheMiddleOneDotAtATime) {
    BallWatcher watcher;
    std::vector<Point> path = watch_title(watcher);
    ASSERT_EQ(path.size(), 529u);
    // One dot on the screen at every step, and none during the rest on the title lines.
    for (std::size_t i = 0; i < 529; ++i) ASSERT_EQ(watcher.balls_per_wait[i], 1) << i;
    ASSERT_EQ(watcher.balls_per_wait.size(), 530u);
    EXPECT_EQ(watcher.balls_per_wait.back(), 0);
    for (int colour : watcher.colours) ASSERT_EQ(colour, COLOUR_RED);

    // The first lap: along row 2 from column 17 to 61, down column 61 to row 24, back along
    // row 24 to column 17 and up column 17 to row 3; 88 points.
    EXPECT_EQ(path[0], Point(17, 2));
    EXPECT_EQ(path[22], Point(61, 2));
    EXPECT_EQ(path[23], Point(61, 3));
    EXPECT_EQ(path[44], Point(61, 24));
    EXPECT_EQ(path[45], Point(59, 24));
    EXPECT_EQ(path[66], Point(17, 24));
    EXPECT_EQ(path[67], Point(17, 23));
    EXPECT_EQ(path[87], Point(17, 3));
    EXPECT_EQ(path[88], Point(19, 3)); // the second lap starts one row lower, two columns in
    // The eleventh lap: row 12 from 37 to 41, column 41 over rows 13 and 14, row 14 back to 37,
    // and its left edge is the single point (37,13); then the centre.
    const std::vector<Point> last_lap(path.end() - 9, path.end());
    EXPECT_EQ(last_lap, (std::vector<Point>{{37, 12},
                                            {39, 12},
                                            {41, 12},
                                            {41, 13},
                                            {41, 14},
                                            {39, 14},
                                            {37, 14},
                                            {37, 13},
                                            {39, 13}}));
    // Never the same place twice, always on the two-column grid.
    EXPECT_EQ(std::set<Point>(path.begin(), path.end()).size(), path.size());
    for (const Point& p : path) EXPECT_EQ(p.first % 2, 1) << p.first;
}

TEST(Title, LeavesOnlyItsTwoLines) {
    Bench bench;
    title_state() = TitleState{};
    bench.run([] { title_animation(); });
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        SCOPED_TRACE(row);
        std::string expected(80, ' ');
        if (row == 11)
            expected = std::string(26, ' ') + "ＲＯＵＬＥＴＴＥ  ＧＡＭＥ" + std::string(28, ' ');
        if (row == 13) expected = std::string(26, ' ') + "ＺＯＲＶＡＮＥ" + std::string(40, ' ');
        EXPECT_EQ(Bench::row(row), expected);
        EXPECT_EQ(Bench::colours(row), std::string(80, 'W'));
    }
    EXPECT_EQ(logical_now_ms(), 529 * 8 + 400);
}

TEST(Title, TicksEveryTenthStepWithPitchesFromTheUnseededStream) {
    Bench bench;
    title_state() = TitleState{};
    bench.run([] { title_animation(); });
    const std::vector<BeeperEvent>& events = Bench::timeline();
    ASSERT_EQ(events.size(), 52u * 2 + 2);
    for (int tick = 0; tick < 52; ++tick) {
        SCOPED_TRACE(tick);
        const BeeperEvent& on = events[static_cast<std::size_t>(2 * tick)];
        const BeeperEvent& off = events[static_cast<std::size_t>(2 * tick + 1)];
        ASSERT_TRUE(on.on);
        ASSERT_FALSE(off.on);
        // Step 10 k is drawn after 10 k - 1 steps of 8 ms, and sounds for its own 8 ms.
        EXPECT_EQ(on.time_ms, (10 * (tick + 1) - 1) * 8);
        EXPECT_EQ(off.time_ms, on.time_ms + 8);
        EXPECT_GE(on.hz, 2000);
        EXPECT_LE(on.hz, 4999);
    }
    // The machine's generator from its power-on state: 346, 130, 10982, ...
    EXPECT_EQ(events[0].hz, 2031);
    EXPECT_EQ(events[2].hz, 2011);
    EXPECT_EQ(events[4].hz, 3005);
    // Then end_sound, as the ball comes to rest.
    EXPECT_EQ(events[104].hz, 2000);
    EXPECT_EQ(events[104].time_ms, 529 * 8);
    EXPECT_FALSE(events[105].on);
    EXPECT_EQ(title_state().step, 529);
}

TEST(Title, SoundsTheSameAtEveryStart) {
    std::vector<std::vector<int>> runs;
    for (const char* clock : {"2000-01-01 00:00:00", "2031-07-15 13:45:59"}) {
        game = GameState{};
        title_state() = TitleState{};
        Bench bench(clock);
        bench.run([] { program_start({}); });
        std::vector<int> hz = Bench::tones();
        hz.resize(52);
        runs.push_back(hz);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(Title, CounterOnlyGrows) {
    Bench bench;
    bench.run([] {
        for (int i = 0; i < 25; ++i) ball_step();
        EXPECT_EQ(title_state().step, 25);
        EXPECT_EQ(Bench::tones().size(), 2u); // steps 10 and 20
        // The spiral is never started anew: five more steps bring the tick of step 30.
        for (int i = 0; i < 5; ++i) ball_step();
    });
    EXPECT_EQ(title_state().step, 30);
    EXPECT_EQ(Bench::tones().size(), 3u);
}

} // namespace
