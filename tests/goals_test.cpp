// The money goals: which check reaches which tier, once per player, in slot order.
#include "tests/bench.h"

#include <cstring>

#include "base/state.h"
#include "goals/goals.h"
#include "tests/goals_folder.h"

namespace {

// One call of the check. The money judged is `working_amount` less `stake`: 8000100 with a stake
// of 100 gives exactly 8000000 and reaches tier 1, while 8000099 gives 7999999 and does not.
struct SoloCase {
    const char* what;
    double working_amount;
    double stake;
    int tier_before;
    int tier_after; // also the file expected: 0 none
};

// Indexed by the tier reached. Entry 0 is null and must not be made into a string, so a case may
// use this table only when its tier has risen.
const char* const SOLO_FILES[] = {nullptr, "8m_clear.txt", "q7_clear.txt", "8t_clear.txt"};

TEST(GoalsSolo, TheNewMoneyReachesTheNextTierOnly) {
    const SoloCase cases[] = {
        {"exactly the first goal", 8000100, 100, 0, 1},
        {"one yen short", 8000099, 100, 0, 0},
        {"the working amount is over, the new money is not", 8000050, 100, 0, 0},
        {"the first goal once more", 9000000, 100, 1, 1},
        {"exactly the second goal", 8000000100.0, 100, 1, 2},
        {"past the second goal from none: one tier a check", 8000000100.0, 100, 0, 1},
        {"exactly the third goal", 8000000000100.0, 100, 2, 3},
        {"one yen short of the third", 8000000000099.0, 100, 2, 2},
        {"nothing after the third", 80000000000000.0, 100, 3, 3},
    };
    for (const SoloCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because the folder's whole content is compared below and a file
        // from an earlier case would spoil that.
        GameFolder folder;
        game = GameState{};
        game.solo.goal_tier = static_cast<std::int16_t>(c.tier_before);
        Bench bench("2024-05-06 07:08:09");
        bench.run([&] { check_solo_goals(c.working_amount, c.stake, nullptr); });
        EXPECT_EQ(game.solo.goal_tier, c.tier_after);
        std::set<std::string> expected;
        // A file is expected only when the tier changed: the case that goes from 1 to 1 must leave
        // the folder empty.
        if (c.tier_after != c.tier_before) expected.insert(SOLO_FILES[c.tier_after]);
        EXPECT_EQ(folder.names(), expected);
    }
}

// The stored tier decides, not the money: it stays 1 while the money drops to 100, so 9000000
// earns nothing and only 8000000000 lifts it to 2.
TEST(GoalsSolo, FallingAndClimbingBackIsNotAwardedTwice) {
    GameFolder folder;
    game = GameState{};
    Bench bench("2024-05-06 07:08:09");
    bench.run([] {
        check_solo_goals(8000100, 100, nullptr); // reached
        // With the first file and the first tune gone, a second award of the same goal would show
        // up in the checks below.
        std::filesystem::remove("8m_clear.txt");
        beeper().timeline.clear();
        check_solo_goals(200, 100, nullptr);     // the black hole left 100
        check_solo_goals(9000100, 100, nullptr); // past the first goal again
        EXPECT_EQ(game.solo.goal_tier, 1);
        EXPECT_TRUE(Bench::timeline().empty()) << "no celebration either";
        check_solo_goals(8000000100.0, 100, nullptr);
    });
    EXPECT_EQ(game.solo.goal_tier, 2);
    EXPECT_EQ(folder.names(), std::set<std::string>{"q7_clear.txt"});
}

// Puts a slot straight into a mid-game state. The name is copied without a length check, so it
// must fit the slot's field.
void set_player(int k, const char* name, double money, int tier = 0) {
    std::strcpy(player(k).name, name);
    player(k).money = money;
    player(k).goal_tier = static_cast<std::int16_t>(tier);
}

TEST(GoalsPlayers, EverySlotInOrderEachAwardedOnce) {
    GameFolder folder;
    game = GameState{};
    game.player_count = 8;
    // Slot 4 earns nothing here, so the 8 found afterwards must come from the last award.
    game.current_player = 4;
    for (int k = 1; k <= 8; ++k) set_player(k, "x", 1000);
    set_player(2, "b", 8000000);
    set_player(5, "e", 8000000000.0, 1);
    set_player(6, "f", 7999999);
    set_player(8, "h", 8000000000000.0, 2);
    Bench bench("2024-05-06 07:08:09");
    bench.run([&] { check_player_goals(); });
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"p2_8mclr.txt", "p5_q7clr.txt", "p8_8tclr.txt"}));
    EXPECT_EQ(player(2).goal_tier, 1);
    EXPECT_EQ(player(5).goal_tier, 2);
    EXPECT_EQ(player(6).goal_tier, 0);
    EXPECT_EQ(player(8).goal_tier, 3);
    EXPECT_EQ(game.current_player, 8);
    // Each congratulation replaced the one before on row 2: the last player's stands.
    EXPECT_EQ(trimmed(Bench::row(2)),
              "hさん。８兆円以上達成おめでとう。証拠ファイルができています。");
    // Three celebrations of seventeen frames and eighteen notes, each closed by end_sound.
    EXPECT_EQ(Bench::tones().size(), 3u * (18 + 1));

    // A second check in the same state awards nobody and leaves current_player alone.
    game.current_player = 3;
    Bench again("2024-05-06 07:08:09");
    again.run([&] { check_player_goals(); });
    // Slot 3 has no award either, and differs from the 8 left by the first check, so a stray write
    // would be noticed.
    EXPECT_EQ(game.current_player, 3);
    EXPECT_TRUE(Bench::timeline().empty());
}

TEST(GoalsPlayers, APlayerWhoFellAndClimbsBackWaitsForTheNextGoal) {
    GameFolder folder;
    game = GameState{};
    game.player_count = 2;
    set_player(1, "a", 100, 1); // reached the first goal, then the black hole
    set_player(2, "b", 100);
    Bench bench("2024-05-06 07:08:09");
    bench.run([] {
        player(1).money = 9000000;
        check_player_goals();
        // Tested between the two checks, since the second one raises the tier to 2 and plays its
        // tune.
        EXPECT_EQ(player(1).goal_tier, 1);
        EXPECT_TRUE(Bench::timeline().empty());
        player(1).money = 8000000000.0;
        check_player_goals();
    });
    EXPECT_EQ(player(1).goal_tier, 2);
    // A single file also shows that the climb to 9000000 wrote none, and that player 2, still at
    // 100, got nothing.
    EXPECT_EQ(folder.names(), std::set<std::string>{"p1_q7clr.txt"});
}

} // namespace
