// The goal celebrations: the flashing row's frames and melody, and the confetti.
#include "tests/bench.h"

#include "platform/sjis_literal.h"
#include "wheel/celebrate.h"

namespace {

TEST(CelebrateRows, SeventeenFramesWithTheirNotesAndNoSilenceBetween) {
    Bench bench;
    bench.run([&] {
        move_cursor(1, 2);
        celebrate_rows();
    });
    // Frame by frame: the note (Hz) starts at the given time (ms).
    const std::pair<int, int> notes[] = {
        {0, 750},     {140, 900},  {280, 750},   {420, 900},   {560, 1200},  {700, 900},
        {840, 1200},  {980, 900},  {1120, 1500}, {1260, 1200}, {1400, 1500}, {1540, 1200},
        {1680, 1800}, {1820, 900}, {1890, 1200}, {1960, 1500}, {2100, 1800}, {2240, 2400},
    };
    const std::vector<BeeperEvent>& timeline = Bench::timeline();
    ASSERT_EQ(timeline.size(), std::size(notes) + 2);
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(timeline[i].on);
        EXPECT_EQ(timeline[i].time_ms, notes[i].first);
        EXPECT_EQ(timeline[i].hz, notes[i].second);
    }
    // end_sound after the last note's 280 ms.
    EXPECT_EQ(timeline[18].time_ms, 2520);
    EXPECT_TRUE(timeline[18].on);
    EXPECT_FALSE(timeline[19].on);

    // The rings of the last frame stay, in red, 78 columns; the cursor is back at column 1.
    std::string rings;
    for (int i = 0; i < 26; ++i) rings += " ◎";
    EXPECT_EQ(Bench::row(2), rings + "  ");
    EXPECT_EQ(Bench::colours(2).substr(0, 78), std::string(78, 'R'));
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
}

// A headless host that looks at row 2 whenever the game waits: each wait holds one note, so
// the row then shows the frame that note belongs to.
struct RowWatcher : HeadlessHost {
    RowWatcher() : HeadlessHost(Bench::calendar("2000-01-01 00:00:00")) {}
    std::vector<std::string> rows;
    void wait_until(std::int64_t deadline_ms) override {
        rows.push_back(screen_row_text(2));
        HeadlessHost::wait_until(deadline_ms);
    }
};

TEST(CelebrateRows, RingsAndDotsTakeTurns) {
    RowWatcher host;
    run_headless(host, [] {
        move_cursor(1, 2);
        celebrate_rows();
    });
    set_host(nullptr);
    std::string rings, dots;
    for (int i = 0; i < 26; ++i) {
        rings += " ◎";
        dots += " ・";
    }
    rings += "  ";
    dots += "  ";
    // Frames 1 to 17 alternate; frame 14 (dots) holds two notes.
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 17; ++frame) {
        expected.push_back(frame % 2 ? rings : dots);
        if (frame == 14) expected.push_back(dots);
    }
    EXPECT_EQ(host.rows, expected);
}

TEST(CelebrateConfetti, PlacesOnOddColumnsInRandomColoursWith30Tones) {
    Bench bench;
    const unsigned seed = 777;
    bench.run([&] {
        seed_random(seed);
        celebrate_confetti("◎"_sj);
    });

    // Replay the draws: r1 column, r2 row, r3 colour, and every 80th placement r4 a pitch.
    seed_random(seed);
    int colour[21][41]; // [row - 2][(column + 1) / 2]: the glyph at each odd column
    for (auto& row : colour)
        for (int& c : row) c = COLOUR_MAGENTA;
    std::vector<int> pitches;
    for (int i = 0; i < 2400; ++i) {
        int column = random_below(79);
        if (column % 2 == 0) ++column;
        const int row = random_below(20) + 3;
        colour[row - 2][(column + 1) / 2] = random_below(7) + 1;
        if (i % 80 == 0) pitches.push_back(random_below(3000) + 2000);
    }
    for (int row = 3; row <= 22; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = cell_at(column, row);
            SCOPED_TRACE(testing::Message() << column << "," << row);
            ASSERT_EQ(cell.part, column % 2 ? CELL_LEFT : CELL_RIGHT);
            ASSERT_EQ(cell_glyph(cell), U'◎');
            ASSERT_EQ(cell.colour, colour[row - 2][(column + 1) / 2]);
        }
    }
    EXPECT_EQ(Bench::row(23), std::string(80, ' '));

    // 30 pitches, 5 ms apart, held through the placements between them; then end_sound.
    std::vector<int> tones = Bench::tones();
    ASSERT_EQ(tones.size(), 31u);
    EXPECT_EQ(tones.back(), 2000);
    tones.pop_back();
    EXPECT_EQ(tones, pitches);
    const std::vector<BeeperEvent>& timeline = Bench::timeline();
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(timeline[i].time_ms, 5 * std::int64_t(i));
    EXPECT_EQ(timeline.size(), 32u) << "no silence before end_sound";
}

} // namespace
