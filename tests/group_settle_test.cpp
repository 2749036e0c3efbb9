// Settlement of every bet of a round against one result, and the result lines.
#include "tests/group_bench.h"

#include "game/group.h"

namespace {

using namespace group_bench;

void bet(int n, int number, double stake) {
    player(n).bet_number = static_cast<std::int16_t>(number);
    player(n).stake = stake;
}

// settle_group with `result` on the bench, the players as the test left them.
void settle(Bench& bench, int result) {
    EXPECT_EQ(bench.run([result] { settle_group(result); }), 0);
}

TEST(SettleGroup, OneResultPaysEveryBet) {
    Bench bench;
    seat_players(2);
    std::strcpy(player(1).name, sj("たろう").c_str());
    std::strcpy(player(2).name, sj("はなこ").c_str());
    bet(1, 7, 100);
    bet(2, 9, 300);
    settle(bench, 8);
    EXPECT_EQ(player(1).money, 1400);
    EXPECT_EQ(player(2).money, 2200);
    EXPECT_EQ(times_played(REWARD_1_TUNE), 2);
    EXPECT_EQ(game.outcome, Outcome::one_off);
    EXPECT_EQ(Bench::row(21).rfind("  結果は 8 です。 ", 0), 0u);
    EXPECT_EQ(Bench::text_at(1, 22, 20), " たろうさん 1400円｡ ");
    EXPECT_EQ(Bench::text_at(41, 22, 20), " はなこさん 2200円｡ ");
    EXPECT_EQ(Bench::text_at(1, 13, 8), "P1 1400 ");
    EXPECT_EQ(Bench::text_at(1, 14, 8), "P2 2200 ");
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(game.broke_seen, 0);
}

TEST(SettleGroup, PayoutsCountOnTheRingOfOneToThirtySix) {
    struct Case {
        int number, result;
        double stake, money; // money after, from 1,000
        int rewards;
    };
    const Case cases[] = {
        {17, 17, 100, 1900, 1}, // exact: nine stakes gained
        {1, 36, 100, 1400, 1},  // one off across cell 0
        {36, 2, 100, 1100, 1},  // two off across cell 0
        {1, 3, 50, 1050, 1},    // two off
        {18, 36, 100, 900, 0},  // 18 apart: lost
        {5, 8, 1000, 0, 0},     // staked all and lost
    };
    for (const Case& c : cases) {
        Bench bench;
        seat_players(2);
        bet(1, c.number, c.stake);
        player(2).money = 0; // broke: the old bet is not looked at
        bet(2, c.result, 100);
        settle(bench, c.result);
        EXPECT_EQ(player(1).money, c.money) << c.number << " on " << c.result;
        EXPECT_EQ(player(2).money, 0);
        EXPECT_EQ(times_played(REWARD_1_TUNE), c.rewards) << c.number << " on " << c.result;
    }
}

TEST(SettleGroup, TheBlackHoleLeavesEveryoneAtOneHundred) {
    Bench bench;
    seat_players(3);
    bet(1, 1, 1000);
    player(2).money = 0;
    bet(2, 36, 100);
    player(3).money = 40;
    bet(3, 2, 40);
    game.current_player = 3;
    settle(bench, 0);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(player(n).money, 100) << n;
    for (int n = 4; n <= 8; ++n) EXPECT_EQ(player(n).money, 0) << n;
    EXPECT_EQ(game.outcome, Outcome::black_hole);
    EXPECT_EQ(times_played(REWARD_1_TUNE), 0);
    EXPECT_EQ(Bench::row(21).rfind("  結果は 0 です。 ", 0), 0u);
    EXPECT_EQ(Bench::row(22), std::string(80, ' '));
    EXPECT_EQ(
        Bench::row(23).rfind("  ブラックホールです  持ち金は全員１００円になってしまいました。", 0),
        0u);
    EXPECT_EQ(Bench::colours(23).substr(0, 10), "RRRRRRRRRR");
    EXPECT_EQ(Bench::row(24), std::string(80, ' '));
    EXPECT_EQ(Bench::text_at(1, 14, 6), "P2 100");
    // No result lines: nothing marks a broke player.
    EXPECT_EQ(game.current_player, 3);
    EXPECT_EQ(game.broke_seen, 0);
}

TEST(SettleGroup, ResultLinesStandTwoARow) {
    Bench bench;
    seat_players(8);
    for (int n = 1; n <= 8; ++n) bet(n, 20, 100);
    move_cursor(1, 1);
    settle(bench, 20);
    EXPECT_EQ(Bench::text_at(1, 22, 24), " プレイヤー1さん 1900円｡");
    EXPECT_EQ(Bench::text_at(41, 22, 24), " プレイヤー2さん 1900円｡");
    EXPECT_EQ(Bench::text_at(1, 25, 24), " プレイヤー7さん 1900円｡");
    EXPECT_EQ(Bench::text_at(41, 25, 24), " プレイヤー8さん 1900円｡");
    // The last line ends the output: nothing scrolled.
    EXPECT_EQ(Bench::row(21).rfind("  結果は 20 です。", 0), 0u);
    EXPECT_EQ(times_played(REWARD_1_TUNE), 8);

    Bench odd;
    seat_players(3);
    for (int n = 1; n <= 3; ++n) bet(n, 20, 100);
    settle(odd, 1);
    EXPECT_EQ(Bench::text_at(1, 23, 23), " プレイヤー3さん 900円｡");
    EXPECT_EQ(cursor_column(), 41);
    EXPECT_EQ(cursor_row(), 23);
}

// A name holding a backspace byte shows which route its line took: the stream steps back
// over the letter before it, the direct route draws the byte as a picture.
TEST(SettleGroup, BrokePlayersLinesGoDirectOnlyOnceABrokeRoundWasSeen) {
    Bench bench;
    seat_players(3);
    std::strcpy(player(2).name, "ab\x08"
                                "c");
    std::strcpy(player(3).name, "xy\x08"
                                "z");
    bet(1, 10, 100);
    bet(2, 10, 1000); // loses everything this round
    bet(3, 10, 100);
    game.current_player = 3;
    settle(bench, 30);
    EXPECT_EQ(player(2).money, 0);
    // The round that leaves player 2 broke still streams every line.
    EXPECT_EQ(Bench::text_at(41, 22, 12), " acさん 0円｡");
    EXPECT_EQ(Bench::text_at(1, 23, 14), " xzさん 900円｡");
    EXPECT_EQ(game.current_player, 100);
    EXPECT_EQ(game.broke_seen, 1);

    Bench next;
    game.current_player = 3;
    settle(next, 30);
    EXPECT_EQ(Bench::text_at(41, 22, 14), " ab␈cさん 0円｡");
    // A player with money keeps the stream.
    EXPECT_EQ(Bench::text_at(1, 23, 14), " xzさん 800円｡");
    EXPECT_EQ(game.current_player, 100);
    EXPECT_EQ(game.broke_seen, 1);
}

TEST(SettleGroup, NobodyBrokeLeavesTheMarksAlone) {
    Bench bench;
    seat_players(2);
    bet(1, 3, 100);
    bet(2, 4, 100);
    game.current_player = 2;
    settle(bench, 20);
    EXPECT_EQ(game.current_player, 2);
    EXPECT_EQ(game.broke_seen, 0);
    EXPECT_EQ(game.outcome, Outcome::lose);
}

} // namespace
