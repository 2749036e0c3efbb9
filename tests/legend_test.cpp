// The legend beside the ring: keys and payouts on the right, the goal ladder on the left.
#include "tests/solo_bench.h"

#include <string>
#include <vector>

#include "base/payout.h"
#include "goals/goals.h"
#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

// Columns a UTF-8 text covers on the PC's screen: one a Shift-JIS byte.
std::size_t columns_of(const std::string& utf8) {
    return utf8_to_sjis(utf8).size();
}

// A whole number in full-width digits.
std::string full_width(long long number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (char digit : digits) text += FULL_WIDTH_DIGITS[digit - '0'];
    return sjis_to_utf8(text);
}

// An amount of yen as the ladder writes it: in the greatest of 兆, 億 and 万 it is whole in.
std::string in_japanese_units(double yen) {
    struct Unit {
        double size;
        const char* name;
    };
    for (const Unit unit : {Unit{1e12, "兆"}, Unit{1e8, "億"}, Unit{1e4, "万"}}) {
        const double count = yen / unit.size;
        if (count >= 1 && count == static_cast<double>(static_cast<long long>(count)))
            return full_width(static_cast<long long>(count)) + unit.name;
    }
    return full_width(static_cast<long long>(yen));
}

struct LegendTest : ::testing::Test {
    Bench bench;
    // Rows 1..25 of the ring drawn alone, whole and between columns 21 and 60.
    std::vector<std::string> ring_rows, ring_middles;
    void SetUp() override {
        bench.run([] {});
        game = GameState{};
        draw_ring();
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            ring_rows.push_back(Bench::row(r));
            ring_middles.push_back(Bench::text_at(21, r, 40));
        }
        draw_legend();
    }
};

// What the legend promises is what the round pays: each paying distance at its factor.
TEST_F(LegendTest, PayoutLinesTellWhatTheRoundPays) {
    const char* const names[PAYING_DISTANCES] = {"的中＝", "１ずれ＝", "２ずれ＝"};
    for (int distance = 0; distance < PAYING_DISTANCES; ++distance) {
        const int row = 5 + 2 * distance;
        const std::string line =
            std::string(names[distance]) + full_width(payout_at(distance).factor) + "倍";
        EXPECT_EQ(trimmed(Bench::text_at(67, row, 14)), line) << "distance " << distance;
        EXPECT_EQ(colours_at(67, row, static_cast<int>(columns_of(line))),
                  std::string(columns_of(line), 'G'));
    }
    EXPECT_EQ(trimmed(Bench::text_at(67, 11, 14)), "０＝黒穴地獄");
    EXPECT_EQ(trimmed(Bench::text_at(67, 3, 14)), "終了＝ＥＳＣ");
    EXPECT_EQ(colours_at(67, 3, 12), std::string(12, 'Y'));
}

// The ladder names the goals the game awards, each joined to its title by a bracket.
TEST_F(LegendTest, TheLadderNamesTheGoalsTheGameAwards) {
    const char* const titles[GOAL_TOP_TIER] = {"ミリオネアー", "ビリオネアー", "トゥラリオネアー"};
    for (int tier = 1; tier <= GOAL_TOP_TIER; ++tier) {
        const int row = 3 * tier;
        const std::string goal = "┌" + in_japanese_units(goal_threshold(tier)) + "円以上";
        const std::string title = std::string("└") + titles[tier - 1];
        EXPECT_EQ(trimmed(Bench::text_at(1, row, 20)), goal) << tier;
        EXPECT_EQ(trimmed(Bench::text_at(1, row + 1, 20)), title) << tier;
        EXPECT_EQ(colours_at(1, row, static_cast<int>(columns_of(goal))),
                  std::string(columns_of(goal), 'M'));
        EXPECT_EQ(colours_at(1, row + 1, static_cast<int>(columns_of(title))),
                  std::string(columns_of(title), 'M'));
    }
    EXPECT_EQ(bytes_at(1, 3, 16), "\x86\xae８００万円以上"_sj) << "the machine's own corner";
}

// The legend keeps to its two sides: the ring and the banner stay as they were, and with one
// player nothing stands below the legend.
TEST_F(LegendTest, OnePlayerLegendKeepsToItsSides) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        EXPECT_EQ(Bench::text_at(21, r, 40), ring_middles[i]) << r;
        if (r < 3 || r > 12) {
            EXPECT_EQ(Bench::row(r), ring_rows[i]) << r;
        }
    }
    EXPECT_EQ(console().direct_colour, COLOUR_WHITE);
}

} // namespace
