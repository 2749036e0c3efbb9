// The legend beside the ring: keys and payouts on the right, the goal ladder on the left.
#include "tests/solo_bench.h"

#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

struct Line {
    int column, row;
    char colour;
    const char* text; // Shift-JIS
    int columns;
};

constexpr Line LEGEND[] = {
    {67, 3, 'Y', "終了＝ＥＳＣ"_sj, 12},
    {67, 5, 'G', "的中＝１０倍"_sj, 12},
    {67, 7, 'G', "１ずれ＝５倍"_sj, 12},
    {67, 9, 'G', "２ずれ＝２倍"_sj, 12},
    {67, 11, 'G', "０＝黒穴地獄"_sj, 12},
    {67, 12, 'G', "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2", 14},
    {1, 3, 'M', "\x86\xae８００万円以上"_sj, 16},
    {1, 4, 'M', "\x86\xb6ミリオネアー"_sj, 14},
    {1, 6, 'M', "\x86\xae８０億円以上"_sj, 14},
    {1, 7, 'M', "\x86\xb6ビリオネアー"_sj, 14},
    {1, 9, 'M', "\x86\xae８兆円以上"_sj, 12},
    {1, 10, 'M', "\x86\xb6トゥラリオネアー"_sj, 18},
    {1, 11, 'M', "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2", 18},
};

TEST(Legend, OnePlayerLegendStandsBesideTheRingInItsColours) {
    Bench bench;
    bench.run([] {});
    game = GameState{};
    draw_ring();
    draw_legend();
    for (const Line& line : LEGEND) {
        EXPECT_EQ(bytes_at(line.column, line.row, line.columns), line.text)
            << line.column << "," << line.row;
        EXPECT_EQ(colours_at(line.column, line.row, line.columns),
                  std::string(static_cast<std::size_t>(line.columns), line.colour))
            << line.column << "," << line.row;
        // Nothing follows a text on its row's side of the screen.
        const int end = line.column + line.columns;
        if (line.column == 1)
            EXPECT_EQ(Bench::text_at(end, line.row, 20 - end), std::string(20 - end, ' '));
        else
            EXPECT_EQ(trimmed(Bench::text_at(end, line.row, 81 - end)), "");
    }
    EXPECT_EQ(Bench::text_at(67, 5, 12), "的中＝１０倍");
    EXPECT_EQ(Bench::text_at(1, 3, 16), "┌８００万円以上");
    // One player: no money summary, no player lines.
    for (int r = 12; r <= 25; ++r) EXPECT_EQ(trimmed(Bench::text_at(1, r, 20)), "") << r;
    for (int r = 13; r <= 25; ++r) EXPECT_EQ(trimmed(Bench::text_at(61, r, 20)), "") << r;
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
}

} // namespace
