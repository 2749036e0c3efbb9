// The one-player game: bet, spin, settle, retry, until the money is gone or the player quits.
//
// Settlement works on an amount that has the payout added but the stake not yet taken off;
// the stake goes only when the next round begins. Everything shown in between is that amount
// less the stake.
#include "game/solo.h"

#include "game/bet.h"
#include "game/start.h"
#include "game/state.h"
#include "goals/goals.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"
#include "wheel/legend.h"
#include "wheel/ring.h"
#include "wheel/sounds.h"
#include "wheel/spin.h"

namespace {

void show_result_message(double new_money) {
    switch (game.outcome) {
    case exact:
        print_stream("  おめでとう １０倍になりました。  %.0f円です。"_sj, new_money);
        break;
    case one_off:
        print_stream("  おめでとう ５倍になりました。  %.0f円です。"_sj, new_money);
        break;
    case two_off:
        print_stream("  おめでとう ２倍になりました。  %.0f円です。"_sj, new_money);
        break;
    case lose: print_stream("  残念でしたねえ！ %.0f円になってしまいました。"_sj, new_money); break;
    case black_hole:
        print_stream(
            "\x1b[17m  ブラックホールです  持ち金は１００円になってしまいました。\x1b[m"_sj);
        break;
    }
}

} // namespace

double settle_solo(int result) {
    const double stake = game.solo.stake;
    double working = game.solo.money;
    game.outcome = lose;
    if (result == 0) {
        game.outcome = black_hole; // nothing is paid
    } else {
        switch (ring_distance(game.solo.bet_number, result)) {
        case 0:
            working += PAYOUT_EXACT * stake;
            game.outcome = exact;
            sound_reward_3();
            break;
        case 1:
            working += PAYOUT_ONE_OFF * stake;
            game.outcome = one_off;
            sound_reward_2();
            break;
        case 2:
            working += PAYOUT_TWO_OFF * stake;
            game.outcome = two_off;
            sound_reward_1();
            break;
        default: break;
        }
    }
    if (game.outcome == lose) sound_miss();
    if (game.outcome == black_hole) sound_black_hole();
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
        show_result_message(new_money);
        check_solo_goals(working, stake, game.player_count == 1 ? game.solo.name.c_str() : nullptr);

        set_text_color(COLOUR_YELLOW);
        print_direct(" \r\n    再挑戦＝リターン   終了＝エスケープ ？"_sj);
        set_text_color(COLOUR_WHITE);
        print_stream("\x1b[16m ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ\x1b[m\x1b[13D\x1b[0K"_sj);
        // Any key plays on, HELP included.
        if (read_key() == KEY_ESC) confirm_quit(false);

        game.solo.money = game.outcome == black_hole ? BASE_STAKE : new_money;
        sound_accept();
    }
}
