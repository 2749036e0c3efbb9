// Bet entry and the quit question: refusals, defaults, echoes and erases, key by key.
#include "tests/solo_bench.h"

#include "game/bet.h"
#include "platform/sjis_literal.h"
#include "wheel/ring.h"

using namespace solo_bench;

namespace {

// The hint on the screen ends in one more blank, which `trimmed` takes off while the field is
// empty. The expected number fields therefore begin with a space, as in " 45".
constexpr const char* NUMBER_PROMPT = "  なん番に賭けますか (１～３６  リターンのみで １)";

// The result ends in a blank, so digits can be appended directly. Compared with an empty field, it
// must be trimmed first, because the screen row is trimmed too.
std::string stake_prompt(const char* money) {
    return std::string("  いくら賭けますか  持ち金は ") + money + "円です ";
}

// One player's bet on a fresh ring, with the game's HELP key.
int run_bet(Bench& bench, const std::string& keys, double money, int player_count = 0) {
    // The result is the status from `Bench::run`: 0 when `enter_bet` returned, 1 when the quit
    // question was answered with ENTER, 3 when the script had too few keys.
    bench.script(keys);
    return bench.run([&] {
        // `run` starts from a freshly reset PC, so the definition is set inside the body. The
        // character ")" has code 41, which is KEY_HELP.
        set_key_definition(PC_KEY_HELP, ")");
        game = GameState{};
        game.player_count = static_cast<std::int16_t>(player_count);
        game.solo.money = money;
        game.solo.stake = BASE_STAKE;
        game.solo.bet_number = 1;
        draw_ring();
        enter_bet();
    });
}

TEST(BetNumber, RefusalsErasesAndDefaults) {
    struct Case {
        const char* keys; // `screen` marks where the number field is looked at
        int number;
        int errors;
        const char* field; // what follows the prompt at the `screen` mark
    };
    // The third digit is refused and takes the whole field with it: after 4, 5, 6 the field is
    // empty, so ENTER alone gives 1. Zero is refused only on ENTER, as "0" or "00", while "05" and
    // "09" count as 5 and 9. Backspace is an error only on an empty field.
    const Case cases[] = {
        {"screen\nkey ENTER", 1, 0, ""},
        {"type 37\nkey ENTER\nscreen\ntype 5\nkey ENTER", 5, 1, ""},
        {"type 45\nscreen\nkey 6\nkey ENTER", 1, 1, " 45"},
        {"type 456\nscreen\ntype 12\nkey ENTER", 12, 1, ""},
        {"key 0\nkey ENTER\nscreen\ntype 09\nkey ENTER", 9, 1, ""},
        {"type 00\nkey ENTER\nkey ENTER", 1, 1, ""},
        {"type 05\nscreen\nkey ENTER", 5, 0, " 05"},
        {"key BS\nkey 2\nkey BS\nscreen\nkey 3\nkey ENTER", 3, 1, ""},
        {"key a\nkey PERIOD\nkey SPACE\ntype 36\nkey ENTER", 36, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench bench;
        Snapshots shots;
        shots.attach(bench);
        // The extra ENTER answers the stake question that follows the number. Without it the keys
        // would run out and the status would be 3.
        ASSERT_EQ(run_bet(bench, std::string(c.keys) + "\nkey ENTER\n", 1000), 0);
        EXPECT_EQ(game.solo.bet_number, c.number);
        EXPECT_EQ(error_count(), c.errors);
        // The accepted number is on the board.
        EXPECT_EQ(Bench::text_at(35, 11, 10).substr(Bench::text_at(35, 11, 10).size() - 9),
                  "に賭け");
        // Scripts without a `screen` mark leave no snapshot, so their `field` entry is not
        // checked.
        if (!shots.screens.empty()) {
            EXPECT_EQ(trimmed(shots.row(0, 24)), std::string(NUMBER_PROMPT) + c.field);
        }
    }
}

TEST(BetNumber, PromptAndHintInTheirColoursAndTheNamedPlayersLine) {
    Bench bench;
    Snapshots shots;
    shots.attach(bench);
    // The snapshot comes before any answer; the two ENTERs then take the default number and the
    // default stake.
    bench.script("screen\nkey ENTER\nkey ENTER\n");
    ASSERT_EQ(bench.run([] {
        game = GameState{};
        game.player_count = 1;
        game.solo.money = 1000;
        game.solo.name = "太郎"_sj;
        draw_ring();
        enter_bet();
    }),
              0);
    EXPECT_EQ(trimmed(shots.row(0, 23)), "  太郎さん");
    EXPECT_EQ(trimmed(shots.row(0, 24)), NUMBER_PROMPT);
    // The question in white through the stream, the hint in yellow straight onto the screen.
    EXPECT_EQ(shots.colours(0, 24).substr(0, 51), std::string(21, 'W') + std::string(30, 'Y'));
}

TEST(BetStake, DefaultsPeriodRefusalsAndTheFourteenthDigit) {
    struct Case {
        double money;
        const char* keys;
        double stake;
        int errors;
        const char* field; // the field after the entry
    };
    // ENTER alone stakes 100, or all the money when there is less, as with 50. A period stakes
    // everything at once, even after "12". A leading 0 is refused, but "105" is fine. The
    // fourteenth digit ends the entry without ENTER: with 1e14 yen the stake stands, with 1000 it
    // is refused as too high and the 7 starts a new field.
    const Case cases[] = {
        {1000, "key ENTER", 100, 0, "100"},
        {50, "key ENTER", 50, 0, "50"},
        {100, "key ENTER", 100, 0, "100"},
        {1000, "type 250\nkey ENTER", 250, 0, "250"},
        {1000, "type 12\nkey PERIOD", 1000, 0, "1000"},
        {1000, "key PERIOD", 1000, 0, "1000"},
        {1000, "type 1001\nkey ENTER\ntype 1000\nkey ENTER", 1000, 1, "1000"},
        {1000, "key 0\ntype 5\nkey ENTER", 5, 1, "5"},
        {1000, "type 10\nkey ENTER", 10, 0, "10"},
        {1000, "type 105\nkey ENTER", 105, 0, "105"},
        {1000, "key BS\ntype 12\nkey BS\nkey ENTER", 1, 1, "1"},
        {1000, "key a\nkey SPACE\nkey ENTER", 100, 2, "100"},
        {1e14, "type 99999999999999", 99999999999999.0, 0, "99999999999999"},
        {1000, "type 12345678901234\ntype 7\nkey ENTER", 7, 1, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench bench;
        // The number question is answered first, without an error, so the errors counted below all
        // belong to the stake.
        ASSERT_EQ(run_bet(bench, std::string("type 9\nkey ENTER\n") + c.keys + "\n", c.money), 0);
        EXPECT_EQ(game.solo.stake, c.stake);
        EXPECT_EQ(game.solo.money, c.money); // bet entry never touches the money
        EXPECT_EQ(error_count(), c.errors);
        EXPECT_EQ(trimmed(Bench::row(24)),
                  stake_prompt(format_text("%.0f", {c.money}).c_str()) + c.field);
        EXPECT_EQ(trimmed(Bench::row(25)), "    (リターンのみで１００円 ･ ピリオドで持ち金全額)");
        EXPECT_EQ(colours_at(5, 25, 10), "YYYYYYYYYY");
        // One accept for the board, one for the bet; in one-player games the ring's bet text
        // stays.
        EXPECT_EQ(accept_count(), 2);
        EXPECT_EQ(Bench::text_at(35, 11, 10), "  ９に賭け");
    }
}

TEST(BetStake, RefusedStakeIsErasedFromTheField) {
    Bench bench;
    Snapshots shots;
    shots.attach(bench);
    ASSERT_EQ(run_bet(bench,
                      "key ENTER\ntype 5000\nkey ENTER\nscreen\ntype 30\nscreen\nkey ENTER\n",
                      1000),
              0);
    // The first snapshot shows the field empty after 5000 was refused against 1000 yen; the second
    // shows that new digits start right behind the prompt.
    EXPECT_EQ(trimmed(shots.row(0, 24)), trimmed(stake_prompt("1000")));
    EXPECT_EQ(trimmed(shots.row(1, 24)), stake_prompt("1000") + "30");
    EXPECT_EQ(game.solo.stake, 30);
}

TEST(BetQuit, EscThenSpaceGoesBackToTheSamePromptWithWhatWasTypedDropped) {
    Bench bench;
    Snapshots shots;
    shots.attach(bench);
    // The first ESC interrupts the number and SPACE goes back; the second interrupts the stake,
    // and there x goes back as well. Each entry then ends with ENTER alone, so only the defaults
    // can come out.
    ASSERT_EQ(run_bet(bench,
                      "type 3\nkey ESC\nscreen\nkey SPACE\nscreen\nkey ENTER\n"
                      "type 55\nkey ESC\nkey x\nscreen\nkey ENTER\n",
                      1000),
              0);
    // The question on row 2 in its bars.
    EXPECT_EQ(trimmed(shots.row(0, 2)),
              "  終了してもよろしいですか  YES＝リターン  NO＝スペース ？");
    // The colour changes inside the double blanks: 27 columns hold the question and one blank, 15
    // the YES part with a blank on either side, 17 the NO part likewise.
    EXPECT_EQ(shots.colours(0, 2).substr(0, 59),
              std::string(27, 'y') + std::string(15, 'w') + std::string(17, 'y'));
    EXPECT_EQ(trimmed(shots.row(1, 2)), "");
    EXPECT_EQ(trimmed(shots.row(1, 24)), NUMBER_PROMPT);
    EXPECT_EQ(trimmed(shots.row(2, 24)), trimmed(stake_prompt("1000")));
    EXPECT_EQ(game.solo.bet_number, 1); // the 3 was dropped
    EXPECT_EQ(game.solo.stake, 100);    // so was the 55
    EXPECT_EQ(jingle_count(), 2);
    EXPECT_EQ(tone_count(500), 2); // sound_ask_quit starts at 500 Hz
    EXPECT_EQ(accept_count(), 2);  // the number was not asked again
}

TEST(BetQuit, EscThenEscAsksAgainAndEnterEnds) {
    struct Case {
        const char* keys;
        int status;
        int asked;
    };
    // In the first case one ESC opens the question, two more repeat it, and x leaves it; the last
    // two ENTERs answer number and stake. The last case quits from the stake question, after a
    // number was accepted.
    const Case cases[] = {
        {"key ESC\nkey ESC\nkey ESC\nkey x\nkey ENTER\nkey ENTER", 0, 3},
        {"key ESC\nkey ENTER", 1, 1},
        {"key ESC\nkey ESC\nkey ENTER", 1, 2},
        {"key ENTER\ntype 4\nkey ESC\nkey ENTER", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench bench;
        EXPECT_EQ(run_bet(bench, std::string(c.keys) + "\n", 1000), c.status);
        EXPECT_EQ(tone_count(500), c.asked);
        // The jingle belongs to going back, not to asking: three questions and one return give one
        // jingle, and quitting gives none.
        EXPECT_EQ(jingle_count(), c.status == 0 ? 1 : 0);
    }
}

TEST(BetHelp, ThePageComesAndGoesAndTheEntryGoesOnWhereItWas) {
    Bench bench;
    Snapshots shots;
    shots.attach(bench);
    // Digits are typed on both sides of the page, 1 and 2, then 2 and 5. Results of 12 and 25
    // prove that the field and the cursor survive it.
    ASSERT_EQ(run_bet(bench,
                      "type 1\nkey HELP\nscreen\nkey HELP\nscreen\ntype 2\nkey ENTER\n"
                      "type 2\nkey HELP\nkey HELP\nscreen\ntype 5\nkey ENTER\n",
                      1000),
              0);
    EXPECT_EQ(trimmed(shots.row(0, 1)),
              "                                  第４章  文字の入力と変換");
    EXPECT_EQ(trimmed(shots.row(1, 24)), std::string(NUMBER_PROMPT) + " 1");
    EXPECT_EQ(trimmed(shots.row(2, 24)), stake_prompt("1000") + "2");
    EXPECT_EQ(game.solo.bet_number, 12);
    EXPECT_EQ(game.solo.stake, 25);
    // HELP must not count as a refused key in either field.
    EXPECT_EQ(error_count(), 0);
}

TEST(BetSeveral, TheCurrentPlayersBetIsStoredMarkedAndWipedFromTheRing) {
    Bench bench;
    bench.script("type 7\nkey ENTER\ntype 300\nkey ENTER\n");
    ASSERT_EQ(bench.run([] {
        game = GameState{};
        game.player_count = 3;
        game.solo.money = 1000;
        for (int p = 1; p <= 3; ++p) player(p).money = 1000;
        // Player 2's 640 differs from the 1000 of `solo` and the other players, so the prompt
        // shows whose money is used.
        player(2).money = 640;
        draw_ring();
        game.current_player = 2;
        game.cell_marks[7] = 7; // player 1 took 7
        enter_bet();
    }),
              0);
    EXPECT_EQ(player(2).bet_number, 7);
    EXPECT_EQ(player(2).stake, 300);
    EXPECT_EQ(game.cell_marks[7], 7);
    // In a game with several players the bet goes to the player's own record, and the stake in
    // `solo` stays 0.
    EXPECT_EQ(game.solo.stake, 0);
    EXPECT_EQ(colours_at(56, 9, 2), "CC");
    EXPECT_EQ(Bench::text_at(67, 14, 12), "Ｐ２  7 置き");
    EXPECT_EQ(Bench::text_at(35, 11, 10), "          ");
    // The prompt still reads 640 after 300 was staked.
    EXPECT_EQ(trimmed(Bench::row(24)), stake_prompt("640") + "300");
    EXPECT_EQ(trimmed(Bench::row(23)), ""); // no name line: the round writes its own
}

TEST(BetSeveral, APlayersOwnNumberIsMarkedOnlyAfterTheBoardIsDrawn) {
    Bench bench;
    bench.script("type 12\nkey ENTER\nkey ENTER\n");
    ASSERT_EQ(bench.run([] {
        game = GameState{};
        game.player_count = 2;
        player(1).money = 1000;
        player(2).money = 1000;
        draw_ring();
        game.current_player = 1;
        enter_bet();
    }),
              0);
    // Yellow proves the order. If the mark on 12 were set before the arrow is drawn, the player's
    // own number would look taken and turn cyan.
    EXPECT_EQ(colours_at(56, 14, 2), "YY");
    EXPECT_EQ(game.cell_marks[12], 12);
    EXPECT_EQ(player(1).stake, 100);
    // The loop takes in cell 0 as well, so a mark on any wrong cell would show.
    for (int n = 0; n <= 36; ++n)
        if (n != 12) {
            EXPECT_EQ(game.cell_marks[n], 0) << n;
        }
}

} // namespace
