// The spin: start prompt, free run, braking, slowing, the stop and what it leaves behind.
#include "tests/solo_bench.h"

#include "platform/sjis_literal.h"
#include "wheel/ring.h"
#include "wheel/spin.h"

using namespace solo_bench;

namespace {

// Runs one spin the way a round does: on a fresh ring, the prompt on row 25. The game runs on
// after the last key for as long as the ball needs.
struct SpinRun {
    int status = -1;
    int result = -1;
    int key_after = -1; // the first key read after the spin, when asked for
};
SpinRun run_spin(Bench& bench, const std::string& keys, bool read_after = false) {
    bench.script(keys);
    bench.host.set_end_wait(100000);
    SpinRun run;
    run.status = bench.run([&] {
        // The game's own HELP definition, as start-up installs it.
        set_key_definition(PC_KEY_HELP, ")");
        draw_ring();
        move_cursor(1, 21);
        print_direct("row 21 before the spin");
        move_cursor(1, 25);
        run.result = spin();
        if (read_after) run.key_after = read_key();
    });
    return run;
}

std::string start_then_space(int k, const char* start_key = "SPACE") {
    return std::string("key ") + start_key + "\nwait " + std::to_string(space_wait_for_cell(k)) +
           "\nkey SPACE\n";
}

// The cell on which the space key was read, from the ticks: the first braking move is the
// first whose tick comes later than 22 ms after the one before.
int space_cell_from_ticks(const std::vector<Tick>& found) {
    for (std::size_t i = 0; i + 1 < found.size(); ++i)
        if (found[i + 1].time_ms - found[i].time_ms != 22) return static_cast<int>(i) - 1;
    return -1;
}

TEST(Spin, ResultFollowsTheSpaceCellAndTheDrawnStep) {
    struct Case {
        int k, s, expected;
    };
    // s = 20 rests on the cell before k, s = 56 eighteen cells after it.
    const Case cases[] = {
        {5, 20, 4},   {0, 20, 36},  {10, 56, 28}, {19, 56, 0},
        {30, 56, 11}, {12, 37, 35}, {36, 29, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << " s " << c.s);
        ASSERT_EQ(spin_result(c.k, c.s), c.expected);
        Bench bench(clock_for_step(c.s).c_str());
        SpinRun run = run_spin(bench, start_then_space(c.k));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.result, c.expected);

        const std::vector<Tick> found = ticks();
        ASSERT_GT(found.size(), static_cast<std::size_t>(c.k + 8));
        EXPECT_EQ(space_cell_from_ticks(found), c.k);
        // Six braking moves of 14..24 ms, then 26 + s, 26 + 2s, ... until a wait reaches 600.
        const auto k = static_cast<std::size_t>(c.k);
        for (std::size_t b = 1; b <= 6; ++b)
            EXPECT_EQ(found[k + b + 1].time_ms - found[k + b].time_ms, 10 + 12 + 2 * b);
        EXPECT_EQ(found[k + 8].time_ms - found[k + 7].time_ms, 10 + 26 + c.s);
        // One tick per move, the stop move none: the ball rests on the cell after the last.
        EXPECT_EQ(static_cast<int>(found.size() % 37), c.expected);
        for (std::size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i].hz, i % 37 == 0 ? 1500 : 3000) << "move " << i;

        // Read-outs for the moves that wait more than 400 ms; the result is never one.
        std::vector<std::string> expected;
        for (int j = 1;; ++j) {
            const int wait = 26 + j * c.s;
            if (wait > 400) expected.push_back(std::to_string((c.k + 6 + j) % 37));
            if (wait >= 600) break;
        }
        EXPECT_EQ(Bench::announcements(), expected);
        EXPECT_EQ(trimmed(Bench::row(2)), "");
    }
}

TEST(Spin, FirstTickIsTheBlackHolesAndTheStopToneEndsIt) {
    Bench bench(clock_for_step(40).c_str());
    SpinRun run = run_spin(bench, start_then_space(3));
    ASSERT_EQ(run.status, 0);
    const std::vector<Tick> found = ticks();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().hz, 1500);
    EXPECT_EQ(found.front().time_ms, 0);
    // The stop: 3000 Hz for a second, then the closing 2000 Hz step, then silence.
    const auto& t = Bench::timeline();
    ASSERT_GE(t.size(), 3u);
    const BeeperEvent& stop = t[t.size() - 3];
    EXPECT_TRUE(stop.on);
    EXPECT_EQ(stop.hz, 3000);
    EXPECT_EQ(t[t.size() - 2].hz, 2000);
    EXPECT_EQ(t[t.size() - 2].time_ms - stop.time_ms, 1000);
    EXPECT_FALSE(t.back().on);
    EXPECT_FALSE(beeper().on);
}

TEST(Spin, LeavesTheBallOnTheResultAndTheWindowShowingIt) {
    Bench bench(clock_for_step(56).c_str());
    SpinRun run = run_spin(bench, start_then_space(10));
    ASSERT_EQ(run.result, 28);
    const CellPosition at = RING_CELLS[28];
    EXPECT_EQ(Bench::text_at(at.column, at.row, 2), "●");
    EXPECT_EQ(colours_at(at.column, at.row, 2), "RR");
    EXPECT_EQ(Bench::text_at(38, 14, 4), "２８");
    EXPECT_EQ(cursor_column(), 42);
    EXPECT_EQ(cursor_row(), 14);
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
    // Exactly one ball: the resting one was wiped and every cell left shows its own glyph.
    int balls = 0;
    for (int r = 3; r <= 20; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) balls += Bench::text_at(c, r, 1) == "●";
    EXPECT_EQ(balls, 1);
    EXPECT_EQ(Bench::text_at(39, 7, 2), "  ");
    EXPECT_EQ(Bench::text_at(39, 5, 2), "◎");
    EXPECT_EQ(trimmed(Bench::row(21)), "");
    // The prompt stays on its row while the ball runs.
    EXPECT_EQ(trimmed(Bench::row(25)), "  （スペースキーで スタート ＆ ストップ）");
}

TEST(Spin, StartPromptRefusesEscOpensThePageOnHelpAndStartsOnAnyOtherKey) {
    Bench bench(clock_for_step(30).c_str());
    Snapshots shots;
    shots.attach(bench);
    // HELP as the PC key and as the character it sends; 'a' starts like the space key.
    SpinRun run =
        run_spin(bench, "screen\nkey ESC\nscreen\nkey HELP\nscreen\nkey )\nscreen\nkey a\n"
                        "wait 88\nkey SPACE\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(shots.screens.size(), 4u);
    EXPECT_EQ(trimmed(shots.row(0, 25)), "  （スペースキーで スタート ＆ ストップ）");
    EXPECT_EQ(trimmed(shots.row(1, 25)), "  ここで終了はできません。やるっきゃない！");
    EXPECT_EQ(trimmed(shots.row(2, 1)),
              "                                  第４章  文字の入力と変換");
    EXPECT_EQ(shots.row(3, 25), shots.row(1, 25)); // the page gave the screen back
    EXPECT_EQ(tone_count(200), 1);                 // sound_refuse once
    // The start key came after the page: the ball ran from then on, and the space key was read
    // on cell 3.
    EXPECT_EQ(run.result, spin_result(3, 30));
    EXPECT_EQ(trimmed(Bench::row(25)), ""); // the refusal went with the start
}

TEST(Spin, FreeRunReadsOneKeyPerMoveAndIgnoresAllButSpace) {
    Bench bench(clock_for_step(20).c_str());
    // x and y are waiting from the start: read on cells 0 and 1, so space comes on cell 2.
    SpinRun run = run_spin(bench, "key SPACE\nkey x\nkey y\nkey SPACE\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(space_cell_from_ticks(ticks()), 2);
    EXPECT_EQ(run.result, spin_result(2, 20));
}

TEST(Spin, KeysWhileSlowingAreThrownAwayKeysDuringTheStopToneStay) {
    const std::string clock = clock_for_step(45);
    // a and b come while the ball brakes and are thrown away by the first slowing move.
    const std::string keys = start_then_space(4) + "key a\nkey b\n";
    std::int64_t stop_at = 0;
    std::int64_t b_taken = 0;
    int first_result = -1;
    {
        Bench bench(clock.c_str());
        SpinRun run = run_spin(bench, keys);
        ASSERT_EQ(run.status, 0);
        first_result = run.result;
        const auto& t = Bench::timeline();
        stop_at = t[t.size() - 3].time_ms;
        b_taken = keyboard().last_taken_ms;
        EXPECT_LT(b_taken, stop_at);
    }
    // q comes half-way through the stop tone.
    Bench bench(clock.c_str());
    SpinRun run = run_spin(
        bench, keys + "wait " + std::to_string(stop_at + 500 - b_taken) + "\nkey q\n", true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.result, first_result);
    EXPECT_EQ(run.key_after, 'q');
}

TEST(Spin, AnnounceNumberLeavesRowTwoEmptyAndTheCursorWhereItWas) {
    Bench bench;
    bench.run([] {});
    move_cursor(1, 2);
    print_stream("stale text on row 2");
    move_cursor(17, 9);
    announce_number(7);
    announce_number(0);
    EXPECT_EQ(Bench::announcements(), (std::vector<std::string>{"7", "0"}));
    EXPECT_EQ(console().announcements.front().row, 2);
    EXPECT_EQ(console().announcements.front().column, 1);
    EXPECT_EQ(trimmed(Bench::row(2)), "");
    EXPECT_EQ(cursor_column(), 17);
    EXPECT_EQ(cursor_row(), 9);
}

} // namespace
