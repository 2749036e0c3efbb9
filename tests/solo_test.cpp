// The one-player game: settlement, the result screens, the retry prompt and the ends.
#include "tests/solo_bench.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdlib.h>

#include "game/solo.h"
#include "platform/sjis_literal.h"
#include "tests/goals_folder.h"

using namespace solo_bench;

namespace {

TEST(SettleSolo, PaysByTheDistanceOnTheRingOfNumbers) {
    struct Case {
        int bet, result;
        Outcome outcome;
        double new_money; // working amount less the stake of 100, from 1,000
        int first_hz;     // the settlement tune's first note
    };
    const Case cases[] = {
        {7, 7, Outcome::exact, 1900, 1750},    {7, 6, Outcome::one_off, 1400, 1750},
        {7, 8, Outcome::one_off, 1400, 1750},  {7, 5, Outcome::two_off, 1100, 1750},
        {7, 9, Outcome::two_off, 1100, 1750},  {7, 10, Outcome::lose, 900, 300},
        {1, 36, Outcome::one_off, 1400, 1750}, {36, 2, Outcome::two_off, 1100, 1750},
        {35, 1, Outcome::two_off, 1100, 1750}, {18, 36, Outcome::lose, 900, 300},
        {1, 0, Outcome::black_hole, 900, 500}, {36, 0, Outcome::black_hole, 900, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bet " << c.bet << " result " << c.result);
        Bench bench;
        bench.run([] {});
        game = GameState{};
        game.solo.money = 1000;
        game.solo.stake = 100;
        game.solo.bet_number = static_cast<std::int16_t>(c.bet);
        const double working = settle_solo(c.result);
        EXPECT_EQ(game.outcome, c.outcome);
        EXPECT_EQ(working - game.solo.stake, c.new_money);
        EXPECT_EQ(game.solo.money, 1000); // the stake goes only when the next round begins
        ASSERT_FALSE(Bench::tones().empty());
        EXPECT_EQ(Bench::tones().front(), c.first_hz);
        // One tune only: three pairs of notes for an exact hit, two one off, one two off.
        const int reward_notes[] = {0, 1, 2, 3};
        if (c.outcome != Outcome::lose && c.outcome != Outcome::black_hole) {
            EXPECT_EQ(tone_count(1750), reward_notes[static_cast<int>(c.outcome)]);
        }
    }
}

// A whole game on play_solo: `bet` keys, then the start key, the space key steered so that
// the first spin rests on `result`, then `after` (which should wait for the ball to stop).
struct Game {
    std::unique_ptr<Bench> bench;
    Snapshots shots;
    int status = -1;
};
struct Setup {
    int player_count = 0;
    double money = START_MONEY;
    std::int64_t time_limit_ms = 0; // 0: none
};
std::unique_ptr<Game> play(const std::string& bet, int result, const std::string& after,
                           const Setup& setup = {}) {
    constexpr int step = 20; // the ball rests on the cell before the one where space came
    const int k = (result + 1) % 37;
    const std::string keys = bet + "\nkey SPACE\nwait " + std::to_string(space_wait_for_cell(k)) +
                             "\nscreen\nkey SPACE\n" + after + "\n";
    auto run = [&](const char* clock, Game& g, const std::string& script, int end_wait) {
        g.bench = std::make_unique<Bench>(clock);
        g.shots.attach(*g.bench);
        g.bench->script(script);
        g.bench->host.set_end_wait(end_wait);
        g.bench->host.set_time_limit(setup.time_limit_ms);
        g.status = g.bench->run([&] {
            set_key_definition(PC_KEY_HELP, ")");
            game = GameState{};
            game.player_count = static_cast<std::int16_t>(setup.player_count);
            game.solo.money = setup.money;
            game.solo.stake = BASE_STAKE;
            game.solo.bet_number = 1;
            if (setup.player_count == 1) game.solo.name = "花子"_sj;
            play_solo();
        });
    };
    // A probe that ends at the first move of the ball tells when the spin is seeded.
    long elapsed = 0;
    {
        Game probe;
        run("2000-01-01 00:00:00", probe, bet + "\nkey SPACE\n", 0);
        elapsed = seconds_to_first_spin();
    }
    auto g = std::make_unique<Game>();
    run(clock_for_step(step, elapsed).c_str(), *g, keys, 100000);
    return g;
}

// The retry key comes well after the ball has stopped and the tunes have played.
const std::string AFTER_THE_BALL = "wait 30000\n";

TEST(SoloRound, ResultMessagesAndTheMoneyOfTheNextRound) {
    struct Case {
        int result;
        const char* message;
        double next_money;
    };
    const Case cases[] = {
        {7, "  結果は 7 です。  おめでとう １０倍になりました。  1900円です。", 1900},
        {6, "  結果は 6 です。  おめでとう ５倍になりました。  1400円です。", 1400},
        {9, "  結果は 9 です。  おめでとう ２倍になりました。  1100円です。", 1100},
        {10, "  結果は 10 です。  残念でしたねえ！ 900円になってしまいました。", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        auto g = play("type 7\nkey ENTER\nkey ENTER", c.result,
                      AFTER_THE_BALL + "screen\nkey ENTER\nscreen\nkey ESC\nkey ENTER");
        EXPECT_EQ(g->status, 1);
        ASSERT_EQ(g->shots.screens.size(), 3u);
        // While the ball runs: the start line, and the prompt below it.
        EXPECT_EQ(trimmed(g->shots.row(0, 24)), "  持ち金 1000円  7に 100円賭けてスタート");
        EXPECT_EQ(trimmed(g->shots.row(0, 25)), "  （スペースキーで スタート ＆ ストップ）");
        // The retry prompt: the money is still the old one, the stake not yet taken off.
        EXPECT_EQ(trimmed(g->shots.row(1, 21)), c.message);
        EXPECT_EQ(trimmed(g->shots.row(1, 22)), "    再挑戦＝リターン   終了＝エスケープ ？");
        EXPECT_EQ(g->shots.colours(1, 22).substr(4, 10), "YYYYYYYYYY");
        for (int r = 23; r <= 25; ++r) EXPECT_EQ(trimmed(g->shots.row(1, r)), "") << r;
        EXPECT_EQ(g->shots.states[1].solo.money, 1000);
        // The next round: a fresh ring and the new money.
        EXPECT_EQ(g->shots.states[2].solo.money, c.next_money);
        EXPECT_EQ(trimmed(g->shots.row(2, 21)), "");
        EXPECT_NE(g->shots.row(2, 7).find("●"), std::string::npos);
        EXPECT_NE(g->shots.row(2, 14).find("│・・│"), std::string::npos);
        const auto said = Bench::announcements();
        EXPECT_EQ(std::count(said.begin(), said.end(), "ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ"), 1);
    }
}

// The time of the first note of the goodbye tune, with which shutdown begins.
std::int64_t goodbye_at() {
    for (const BeeperEvent& e : Bench::timeline())
        if (e.on && e.hz == 415) return e.time_ms;
    return -1;
}

TEST(SoloRound, AllInLossAndAllInBlackHoleEndTheGame) {
    for (int result : {20, 0}) {
        SCOPED_TRACE(result);
        const std::string bet = "type 7\nkey ENTER\nkey PERIOD";
        auto g = play(bet, result, "");
        EXPECT_EQ(g->status, 1);
        for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(trimmed(Bench::row(r)), ""); // cleared
        // The game-over tune, 50 pairs and its closing step, then a second's rest.
        const std::int64_t goodbye = goodbye_at();
        ASSERT_GT(goodbye, 0);
        const std::vector<int> hz = Bench::tones();
        std::vector<int> game_over;
        for (int i = 0; i < 50; ++i) game_over.insert(game_over.end(), {280, 1100});
        game_over.push_back(2000);
        const auto at = std::search(hz.begin(), hz.end(), game_over.begin(), game_over.end());
        ASSERT_NE(at, hz.end());
        EXPECT_EQ(hz[static_cast<std::size_t>(at - hz.begin()) + game_over.size()], 415);
        EXPECT_EQ(tone_count(500) > 0, result == 0); // the black hole's tune came first

        // What stood on the screen during that rest.
        auto seen = play(bet, result, "", {.time_limit_ms = goodbye - 100});
        EXPECT_EQ(seen->status, 3);
        EXPECT_EQ(trimmed(Bench::row(21)), "  結果は " + std::to_string(result) + " です。");
        EXPECT_EQ(trimmed(Bench::row(22)), "  持ち金がなくなりましたから終了します。");
        EXPECT_EQ(trimmed(Bench::row(23)), "");
    }
}

TEST(SoloRound, BlackHoleLeavesAHundredForTheNextRound) {
    auto g = play("type 7\nkey ENTER\ntype 300\nkey ENTER", 0,
                  AFTER_THE_BALL + "screen\nkey ENTER\nkey ENTER\nscreen\nkey ESC\nkey ENTER");
    EXPECT_EQ(g->status, 1);
    ASSERT_EQ(g->shots.screens.size(), 3u);
    EXPECT_EQ(trimmed(g->shots.row(1, 21)),
              "  結果は 0 です。  ブラックホールです  持ち金は１００円になってしまいました。");
    EXPECT_EQ(g->shots.colours(1, 21).substr(19, 10), "RRRRRRRRRR");
    EXPECT_EQ(g->shots.states[1].outcome, Outcome::black_hole);
    EXPECT_EQ(g->shots.states[2].solo.money, 100);
    EXPECT_EQ(trimmed(g->shots.row(2, 24)), "  いくら賭けますか  持ち金は 100円です");
}

TEST(SoloRound, RetryPromptKeys) {
    struct Case {
        const char* keys; // at the retry prompt, then at the next round's number prompt
        int status;
        bool next_round;
        int questions;
    };
    const Case cases[] = {
        {"key HELP\nscreen\nkey ESC\nkey ENTER", 1, true, 1}, // HELP plays on, no page
        {"key x\nscreen\nkey ESC\nkey ENTER", 1, true, 1},
        {"key ESC\nkey ESC\nscreen\nkey ESC\nkey ENTER", 1, true, 2}, // ESC is NO here
        {"key ESC\nkey SPACE\nscreen\nkey ESC\nkey ENTER", 1, true, 2},
        {"key ESC\nkey ENTER", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto g = play("type 7\nkey ENTER\nkey ENTER", 12, AFTER_THE_BALL + c.keys);
        EXPECT_EQ(g->status, c.status);
        EXPECT_EQ(tone_count(500), c.questions);
        const auto said = Bench::announcements();
        EXPECT_EQ(std::count(said.begin(), said.end(), "ﾊﾟﾆｯｸ"), 0);
        ASSERT_EQ(g->shots.screens.size(), c.next_round ? 2u : 1u);
        if (c.next_round) {
            EXPECT_EQ(trimmed(g->shots.row(1, 24)),
                      "  なん番に賭けますか (１～３６  リターンのみで １)");
            EXPECT_EQ(g->shots.states[1].solo.money, 900);
        }
    }
}

TEST(SoloRound, NamedPlayersLineEveryRound) {
    auto g = play("screen\ntype 7\nkey ENTER\nkey ENTER", 30,
                  AFTER_THE_BALL + "key ENTER\nscreen\nkey ESC\nkey ENTER", {.player_count = 1});
    EXPECT_EQ(g->status, 1);
    ASSERT_EQ(g->shots.screens.size(), 3u);
    EXPECT_EQ(trimmed(g->shots.row(0, 23)), "  花子さん");
    EXPECT_EQ(trimmed(g->shots.row(2, 23)), "  花子さん");
}

TEST(SoloRound, GoalsAreTestedOnTheNewMoneyNotTheWorkingAmount) {
    struct Case {
        double money;
        const char* stake_keys;
        int result;
        int tier;
    };
    const Case cases[] = {
        {800000, "key PERIOD", 7, 1},               // 800,000 + 9 x 800,000 = 8,000,000
        {6000000, "type 1000000\nkey ENTER", 9, 0}, // two off: 7,000,000 (working 8,000,000)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        GameFolder folder;
        auto g = play(std::string("type 7\nkey ENTER\n") + c.stake_keys, c.result,
                      AFTER_THE_BALL + "screen\nkey ESC\nkey ENTER",
                      {.player_count = 1, .money = c.money});
        EXPECT_EQ(g->status, 1);
        ASSERT_EQ(g->shots.states.size(), 2u);
        EXPECT_EQ(g->shots.states[1].solo.goal_tier, c.tier);
        EXPECT_EQ(std::filesystem::exists(folder.path / "8m_clear.txt"), c.tier == 1);
        // The retry prompt still follows, below the congratulation when there is one.
        EXPECT_EQ(trimmed(g->shots.row(1, c.tier == 1 ? 25 : 22)),
                  "    再挑戦＝リターン   終了＝エスケープ ？");
    }
}

} // namespace
