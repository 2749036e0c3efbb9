// Whole rounds of a game with several players: real keys in, every spin steered by its rule.
#include "tests/group_bench.h"

#include "game/group.h"
#include "players/keys.h"
#include "tests/goals_folder.h"

namespace {

using namespace group_bench;

// Two or three players whose names were on the command line, with the game's keys in force.
void seat(int count, const char* name_1, const char* name_2, const char* name_3 = "") {
    seat_players(count);
    std::strcpy(player(1).name, sj(name_1).c_str());
    std::strcpy(player(2).name, sj(name_2).c_str());
    if (count >= 3) std::strcpy(player(3).name, sj(name_3).c_str());
}

int play(RoundBench& bench) {
    return bench.run([] {
        install_key_definitions();
        play_group();
    });
}

// The announcements that are readings of the round's end (not the spin's numbers).
std::vector<std::string> round_end_readings() {
    std::vector<std::string> found;
    for (const std::string& a : Bench::announcements())
        if (a == "ﾆﾅﾘﾏｼﾀ" || a == "ｿﾉﾎｶﾉｶﾀﾜ ﾓﾁｷﾝｶﾞｱﾘﾏｾﾝ" || a.find("ﾊﾞﾝﾊﾟｽ") != std::string::npos)
            found.push_back(a);
    return found;
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(GroupRound, EveryBetIsSettledAgainstTheOneResult) {
    RoundBench bench;
    seat(2, "たろう", "はなこ");
    bench
        .keys("type 7\nkey ENTER\nkey ENTER\n")           // player 1: 7, 100 yen
        .keys("type 9\nkey ENTER\ntype 300\nkey ENTER\n") // player 2: 9, 300 yen
        .spin_to(8)
        .keys("key ENTER\n");
    EXPECT_EQ(play(bench), 3);
    EXPECT_EQ(player(1).money, 1400);
    EXPECT_EQ(player(2).money, 2200);
    EXPECT_EQ(times_played(REWARD_1_TUNE), 2);
    // Each turn begins with the player's name on row 23.
    EXPECT_TRUE(starts_with(bench.asked_row(0, 23), "  たろうさん"));
    EXPECT_TRUE(starts_with(bench.asked_row(1, 23), "  はなこさん"));
    // The parent is asked one row above the last stake.
    EXPECT_TRUE(
        starts_with(bench.asked_row(2, 23), "  では、親のたろうさん スタートさせてください"));
    EXPECT_EQ(times_played(CALL_PARENT_TUNE), 1);
    // At the retry prompt: the result, both players' money in two columns, the summary.
    EXPECT_TRUE(starts_with(bench.asked_row(3, 21), "  結果は 8 です。"));
    EXPECT_TRUE(bench.asked_row(3, 21).find("再挑戦＝リターン") != std::string::npos);
    EXPECT_TRUE(starts_with(bench.asked_row(3, 22), " たろうさん 1400円｡"));
    EXPECT_EQ(bench.asked_text(3, 41, 22, 19), " はなこさん 2200円｡");
    EXPECT_TRUE(starts_with(bench.asked_row(3, 13), "P1 1400"));
    EXPECT_TRUE(starts_with(bench.asked_row(3, 14), "P2 2200"));
    EXPECT_EQ(round_end_readings(), std::vector<std::string>{"ﾆﾅﾘﾏｼﾀ"});
    // Any key starts the next round: the ring again, player 1 first.
    EXPECT_EQ(game.current_player, 1);
    EXPECT_TRUE(starts_with(Bench::row(23), "  たろうさん"));
}

TEST(GroupRound, ANumberAlreadyTakenThisRoundShowsInCyanUntilTheNextRound) {
    RoundBench bench;
    seat(2, "たろう", "はなこ");
    bench.keys("type 5\nkey ENTER\nkey ENTER\n")
        .keys("type 5\nkey ENTER\nkey ENTER\n")
        .spin_to(20)
        .keys("key ENTER\n")
        .keys("type 5\nkey ENTER\nkey ENTER\n");
    EXPECT_EQ(play(bench), 3);
    // The arrow of 5 stands at (52,7): yellow for player 1's bet, cyan once player 2 took the
    // number too, gone with the next round's ring, yellow again for the next bet on it.
    EXPECT_EQ(bench.asked_text(1, 52, 7, 2), "←");
    EXPECT_EQ(bench.asked_colour(1, 52, 7), 'Y');
    EXPECT_EQ(bench.asked_colour(2, 52, 7), 'C');
    EXPECT_EQ(bench.asked_text(4, 52, 7, 2), "  ");
    EXPECT_EQ(Bench::colours(7)[51], 'Y');
    EXPECT_EQ(game.cell_marks[5], 5);
}

TEST(GroupRound, ABrokePlayerIsPassedAndTheNextPlayerStandsInAsParent) {
    RoundBench bench;
    seat(3, "たろう", "はなこ", "じろう");
    player(1).money = 0;
    bench.keys("type 3\nkey ENTER\nkey ENTER\n")
        .keys("type 4\nkey ENTER\nkey ENTER\n")
        .spin_to(30)
        .keys("key ENTER\n");
    EXPECT_EQ(play(bench), 3);
    // During the pass: the name, the notice, and a reading of the pass in black.
    ASSERT_FALSE(bench.host.pauses.empty());
    const RoundHost::Picture& pass = bench.host.pauses.front();
    EXPECT_TRUE(starts_with(RoundBench::row_of(pass.screen, 23),
                            "  たろうさんは持ち金がありません1ﾊﾞﾝﾊﾟｽ"));
    ASSERT_EQ(round_end_readings().front(), "1ﾊﾞﾝﾊﾟｽ");
    const Announcement& reading = console().announcements.front();
    EXPECT_EQ(reading.row, 23);
    EXPECT_EQ(reading.column, 33);
    // One second later the pass tune, then player 2's turn.
    std::vector<std::int64_t> passes = tune_starts(PASS_TUNE);
    ASSERT_EQ(passes.size(), 2u); // and again in the next round
    EXPECT_EQ(passes[0], pass.time_ms + 1000);
    EXPECT_TRUE(starts_with(bench.asked_row(0, 23), "  はなこさん"));
    EXPECT_TRUE(starts_with(bench.asked_row(2, 23),
                            "  では、親に変わってはなこさん スタートさせてください"));
    EXPECT_EQ(player(1).money, 0);
}

TEST(GroupRound, WhenTheLastPlayersAreBrokeTheParentCallFollowsTheirPasses) {
    RoundBench bench;
    seat(3, "たろう", "はなこ", "じろう");
    player(3).money = 0;
    bench.keys("type 3\nkey ENTER\nkey ENTER\n")
        .keys("type 4\nkey ENTER\nkey ENTER\n")
        .spin_to(30)
        .keys("key ENTER\n");
    EXPECT_EQ(play(bench), 3);
    EXPECT_EQ(round_end_readings().front(), "3ﾊﾞﾝﾊﾟｽ");
    // Row 23 was emptied after the pass, so the call stands one row higher.
    EXPECT_TRUE(
        starts_with(bench.asked_row(2, 22), "  では、親のたろうさん スタートさせてください"));
    EXPECT_EQ(bench.asked_row(2, 23).find("じろう"), std::string::npos);
}

// Player 2's name holds a backspace byte: the stream steps back over the "b", the direct
// route shows the byte as a picture.
TEST(GroupRound, BrokePlayersGoDirectAndAreAnnouncedFromTheRoundAfter) {
    RoundBench bench;
    seat(3, "たろう", "はなこ", "じろう");
    std::strcpy(player(2).name, "ab\x08"
                                "c");
    bench
        .keys("type 1\nkey ENTER\nkey ENTER\n") // round 1: player 2 stakes all and loses
        .keys("type 1\nkey ENTER\nkey PERIOD\n")
        .keys("type 1\nkey ENTER\nkey ENTER\n")
        .spin_to(20)
        .keys("key ENTER\n")
        .keys("type 1\nkey ENTER\nkey ENTER\n") // round 2: player 2 is passed
        .keys("type 1\nkey ENTER\nkey ENTER\n")
        .spin_to(20)
        .keys("key ENTER\n")
        .keys("type 1\nkey ENTER\nkey ENTER\n") // round 3: the black hole
        .keys("type 1\nkey ENTER\nkey ENTER\n")
        .spin_to(0)
        .keys("key ENTER\n")
        .keys("type 1\nkey ENTER\ntype 50\nkey ENTER\n") // round 4: player 2 bets again
        .keys("type 1\nkey ENTER\nkey ENTER\n")
        .keys("type 1\nkey ENTER\ntype 50\nkey ENTER\n")
        .spin_to(20)
        .keys("key ENTER\n");
    EXPECT_EQ(play(bench), 3);

    // Round 1 leaves player 2 broke, and every line still goes through the stream.
    EXPECT_EQ(bench.asked_text(4, 41, 22, 12), " acさん 0円｡");
    EXPECT_TRUE(starts_with(bench.asked_row(4, 23), " じろうさん 900円｡"));
    // Round 2: player 2's line goes straight to the screen.
    EXPECT_EQ(bench.asked_text(8, 41, 22, 14), " ab␈cさん 0円｡");
    EXPECT_TRUE(starts_with(bench.asked_row(8, 23), " じろうさん 800円｡"));
    // Round 3: everyone at 100 yen, no result lines.
    EXPECT_TRUE(starts_with(bench.asked_row(12, 23), "  ブラックホールです"));
    EXPECT_TRUE(starts_with(bench.asked_row(12, 14), "P2 100"));
    // Round 4: player 2 bets again.
    EXPECT_TRUE(starts_with(bench.asked_row(14, 23), "  acさん"));
    EXPECT_EQ(player(2).money, 0);

    EXPECT_EQ(round_end_readings(), (std::vector<std::string>{
                                        "ﾆﾅﾘﾏｼﾀ",                                    // round 1
                                        "2ﾊﾞﾝﾊﾟｽ", "ﾆﾅﾘﾏｼﾀ", "ｿﾉﾎｶﾉｶﾀﾜ ﾓﾁｷﾝｶﾞｱﾘﾏｾﾝ", // round 2
                                        "2ﾊﾞﾝﾊﾟｽ",                        // round 3, no readings
                                        "ﾆﾅﾘﾏｼﾀ", "ｿﾉﾎｶﾉｶﾀﾜ ﾓﾁｷﾝｶﾞｱﾘﾏｾﾝ", // round 4
                                    }));
    EXPECT_EQ(game.broke_seen, 1);
    EXPECT_EQ(game.broke_notice, 1);
}

TEST(GroupRound, TheGameEndsWhenNobodyHasMoneyLeft) {
    RoundBench bench;
    seat(2, "たろう", "はなこ");
    bench.keys("type 1\nkey ENTER\nkey PERIOD\n")
        .keys("type 2\nkey ENTER\nkey PERIOD\n")
        .spin_to(20)
        .keys("key ENTER\n");
    EXPECT_EQ(play(bench), 1);
    EXPECT_EQ(bench.host.next_step, 3u); // the retry prompt never asked
    EXPECT_EQ(times_played(GAME_OVER_TUNE), 1);
    bool shown = false;
    for (const RoundHost::Picture& p : bench.host.pauses)
        shown = shown || starts_with(RoundBench::row_of(p.screen, 21),
                                     "  全員の持ち金が無くなりましたから終了します。");
    EXPECT_TRUE(shown);
}

TEST(GroupRound, RetryPromptHelpShowsThePanicPageAndEscAsksToQuit) {
    RoundBench bench;
    seat(2, "たろう", "はなこ");
    bench.keys("type 1\nkey ENTER\nkey ENTER\n")
        .keys("type 2\nkey ENTER\nkey ENTER\n")
        .spin_to(20)
        .keys("key HELP\n")
        .keys("key HELP\n")
        .keys("key ESC\n")
        .keys("key ESC\n") // ESC is a NO here: the next round begins
        .keys("key ESC\n")
        .keys("key ENTER\n"); // the quit question of the next round's bet: YES
    EXPECT_EQ(play(bench), 1);
    EXPECT_TRUE(bench.asked_row(4, 1).find("第４章") != std::string::npos); // the panic page
    EXPECT_TRUE(bench.asked_row(5, 21).find("再挑戦＝リターン") != std::string::npos);
    EXPECT_TRUE(starts_with(bench.asked_row(6, 2), "  終了してもよろしいですか"));
    EXPECT_TRUE(starts_with(bench.asked_row(7, 23), "  たろうさん"));
    EXPECT_EQ(player(1).money, 900);
}

TEST(GroupRound, RegistrationRunsAtTheFirstRoundOnly) {
    RoundBench bench;
    game = GameState{};
    game.player_count = 2;
    player(1).money = player(2).money = START_MONEY;
    bench.keys("type たろう\nkey ENTER\ntype はなこ\nkey ENTER\n")
        .keys("key x\n")
        .keys("type 1\nkey ENTER\nkey ENTER\n")
        .keys("type 2\nkey ENTER\nkey ENTER\n")
        .spin_to(20)
        .keys("key ENTER\n")
        .keys("type 3\nkey ENTER\nkey ENTER\n");
    EXPECT_EQ(play(bench), 3);
    EXPECT_EQ(game.names_known, 1);
    EXPECT_EQ(name_of(1), "たろう");
    EXPECT_EQ(name_of(2), "はなこ");
    // Registration asks below the ring and the legend, with the money summary beside it.
    EXPECT_TRUE(starts_with(bench.asked_row(0, 21), "  プレイヤー２人のお名前を登録します"));
    EXPECT_TRUE(starts_with(bench.asked_row(0, 13), "P1 1000"));
    EXPECT_TRUE(starts_with(bench.asked_row(6, 23), "  たろうさん"));
}

TEST(GroupRound, TwoPlayersPassingTheFirstGoalInOneRoundEachGetTheirOwnFile) {
    GameFolder folder;
    RoundBench bench;
    seat(3, "たろう", "はなこ", "じろう");
    player(1).money = 1000000;
    player(2).money = 1000;
    player(3).money = 800000;
    bench.keys("type 12\nkey ENTER\nkey PERIOD\n")
        .keys("type 12\nkey ENTER\nkey PERIOD\n")
        .keys("type 12\nkey ENTER\nkey PERIOD\n")
        .spin_to(12);
    EXPECT_EQ(play(bench), 3);
    EXPECT_EQ(player(1).money, 10000000);
    EXPECT_EQ(player(3).money, 8000000);
    EXPECT_EQ(player(1).goal_tier, 1);
    EXPECT_EQ(player(2).goal_tier, 0);
    EXPECT_EQ(player(3).goal_tier, 1);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"p1_8mclr.txt", "p3_8mclr.txt"}));
    std::string first = file_bytes(folder.path / "p1_8mclr.txt");
    std::string third = file_bytes(folder.path / "p3_8mclr.txt");
    EXPECT_NE(first.find(sj("たろう")), std::string::npos);
    EXPECT_EQ(first.find(sj("じろう")), std::string::npos);
    EXPECT_NE(third.find(sj("じろう")), std::string::npos);
    EXPECT_NE(third.find("8000000"), std::string::npos);
    // Slot order: the last award leaves its player's number behind.
    EXPECT_EQ(game.current_player, 3);
}

} // namespace
