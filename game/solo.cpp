// The one-player game: bet, spin, settle, retry, until the money is gone or the player quits.
//
// Settlement works on an amount that has the payout added but the stake not yet taken off;
// the stake goes only when the next round begins. Everything shown in between is that amount
// less the stake.
#include "game/solo.h"

#include "base/payout.h"
#include "base/sounds.h"
#include "base/state.h"
#include "game/bet.h"
#include "game/start.h"
#include "goals/goals.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"
#include "wheel/legend.h"
#include "wheel/ring.h"
#include "wheel/spin.h"

namespace {

using Tune = void (*)();

// What the one player hears and reads of each outcome.
struct SoloResult {
    Outcome outcome;
    Tune tune;
    const char* message; // given the money after the round
};
constexpr SoloResult SOLO_RESULTS[] = {
    {Outcome::exact, sound_reward_3, "  おめでとう １０倍になりました。  %.0f円です。"_sj},
    {Outcome::one_off, sound_reward_2, "  おめでとう ５倍になりました。  %.0f円です。"_sj},
    {Outcome::two_off, sound_reward_1, "  おめでとう ２倍になりました。  %.0f円です。"_sj},
    {Outcome::lose, sound_miss, "  残念でしたねえ！ %.0f円になってしまいました。"_sj},
    {Outcome::black_hole, sound_black_hole,
     "\x1b[17m  ブラックホールです  持ち金は１００円になってしまいました。\x1b[m"_sj},
};

const SoloResult& solo_result(Outcome outcome) {
    for (const SoloResult& result : SOLO_RESULTS)
        if (result.outcome == outcome) return result;
    return SOLO_RESULTS[3]; // every outcome has its row
}

} // namespace

double settle_solo(int result) {
    double working = game.solo.money;
    if (result == 0) {
        game.outcome = Outcome::black_hole; // nothing is paid
    } else {
        const Payout payout = payout_at(ring_distance(game.solo.bet_number, result));
        game.outcome = payout.outcome;
        if (payout.factor > 0) working += payout.factor * game.solo.stake;
    }
    solo_result(game.outcome).tune();
    return working;
}

void play_solo() {
    for (;;) {
        draw_ring();
        draw_legend();
        enter_bet();
        print_stream("\r\x1b[J  持ち金 %.0f円  %dに %.0f円賭けてスタート \n"_sj, game.solo.money,
                     game.solo.bet_number, game.solo.stake);

        const int result = spin();
        const double working = settle_solo(result);
        const double stake = game.solo.stake;
        const double new_money = working - stake;
        move_cursor(1, 21);
        print_stream("\x1b[J  結果は %d です。"_sj, result);

        // The black hole leaves 100 yen only to a player who kept something back.
        if (new_money <= 0) {
            print_stream("\n  持ち金がなくなりましたから終了します。"_sj);
            sound_game_over();
            pause_ms(1000);
            shutdown();
        }
        print_stream(solo_result(game.outcome).message, new_money);
        check_solo_goals(working, stake, game.player_count == 1 ? game.solo.name.c_str() : nullptr);

        set_text_color(COLOUR_YELLOW);
        print_direct(" \r\n    再挑戦＝リターン   終了＝エスケープ ？"_sj);
        set_text_color(COLOUR_WHITE);
        print_stream("\x1b[16m ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ\x1b[m\x1b[13D\x1b[0K"_sj);
        // Any key plays on, HELP included.
        if (read_key() == KEY_ESC) confirm_quit(false);

        game.solo.money = game.outcome == Outcome::black_hole ? BASE_STAKE : new_money;
        sound_accept();
    }
}
