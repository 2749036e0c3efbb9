// The game for two to eight players: turns in player order, the parent starts the ball, one
// result settles every bet.
#include "game/group.h"

#include <cstring>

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
#include "players/money_summary.h"
#include "players/panic.h"
#include "players/registration.h"
#include "wheel/legend.h"
#include "wheel/ring.h"
#include "wheel/spin.h"

namespace {

// Marks a player without money in `current_player` while the result lines are written.
constexpr int BROKE_MARK = 100;

// Every player with money bets, player 1 first; the others are passed with a reading of their
// number. Leaves `current_player` at `player_count`.
void take_turns() {
    for (;;) {
        move_cursor(1, 23);
        print_stream("\x1b[0K");
        if (++game.current_player > game.player_count) {
            game.current_player = game.player_count;
            return;
        }
        Player& p = player(game.current_player);
        if (p.money <= 0) {
            print_direct("  %sさん"_sj, p.name);
            print_direct("は持ち金がありません"_sj);
            print_stream("\x1b[16m%dﾊﾞﾝﾊﾟｽ\x1b[m"_sj, game.current_player);
            pause_ms(1000);
            sound_pass();
            continue;
        }
        print_stream("  %sさん"_sj, p.name);
        game.asked_player = game.current_player;
        enter_bet();
        if (game.current_player == game.player_count) return;
    }
}

// Player 1 starts the ball; while player 1 has no money the first later player with money
// stands in for this round.
int parent_now() {
    int parent = 1;
    while (parent < MAX_PLAYERS && player(parent).money == 0) ++parent;
    return parent;
}

// The message goes one row above the cursor's row.
void call_parent() {
    const int parent = parent_now();
    game.asked_player = static_cast<std::int16_t>(parent);
    sound_call_parent();
    if (parent == 1)
        print_stream("\r\x1b[A\x1b[J  では、親の%sさん スタートさせてください\n"_sj,
                     player(parent).name);
    else
        print_stream("\r\x1b[A\x1b[J  では、親に変わって%sさん スタートさせてください\n"_sj,
                     player(parent).name);
}

void end_if_all_broke() {
    double total = 0;
    for (const Player& p : game.players) total += p.money;
    if (total > 0) return;
    sound_game_over();
    move_cursor(1, 21);
    print_stream("\x1b[0K  \x1b[21m全員の持ち金が無くなりましたから終了します。\x1b[m"_sj);
    pause_ms(1000);
    shutdown();
}

// Readings after a round the ball did not end in the black hole. The notice that the others
// have no money starts one round after the round that first left a player broke.
void announce_round_end() {
    move_cursor(1, 2);
    print_stream("\x1b[16m ﾆﾅﾘﾏｼﾀ \x1b[m\r\x1b[0K"_sj);
    if (game.broke_notice) print_stream("\x1b[16m ｿﾉﾎｶﾉｶﾀﾜ ﾓﾁｷﾝｶﾞｱﾘﾏｾﾝ \x1b[m\r\x1b[0K"_sj);
    if (game.broke_seen) game.broke_notice = 1;
}

// Any key plays on; HELP hides the game first, ESC asks whether to quit.
void ask_retry() {
    game.asked_player = static_cast<std::int16_t>(parent_now());
    for (;;) {
        move_cursor(22, 21);
        print_stream(" \x1b[21m再挑戦＝リターン\x1b[m"_sj);
        int key = read_key();
        if (key == KEY_HELP) {
            show_panic_screen();
            continue;
        }
        if (key == KEY_ESC) confirm_quit(false);
        return;
    }
}

} // namespace

void settle_group(int result) {
    if (result == 0) {
        for (int k = 1; k <= game.player_count; ++k) player(k).money = BASE_STAKE;
        game.outcome = Outcome::black_hole;
    } else {
        game.outcome = Outcome::lose;
        for (int k = 1; k <= game.player_count; ++k) {
            Player& p = player(k);
            if (p.money <= 0) continue; // their stake and number are last round's
            const Payout payout = payout_at(ring_distance(p.bet_number, result));
            // The stake was never taken off: a payout of k times leaves k - 1 stakes gained.
            p.money += (payout.factor - 1) * p.stake;
            game.outcome = payout.outcome;
            if (payout.factor > 0) sound_reward_1();
        }
    }

    move_cursor(1, 21);
    print_stream("\x1b[J  結果は %d です。\n"_sj, result);
    if (game.outcome == Outcome::black_hole) {
        sound_black_hole();
        print_stream(
            "\n\x1b[17m  ブラックホールです  持ち金は全員１００円になってしまいました。\x1b[m"_sj);
        show_money_summary();
        return;
    }

    show_money_summary();
    // Two players a row, odd ones from column 1, even ones from column 41. Once a round has
    // left someone broke, the lines of players without money go straight to the screen.
    for (int k = 1; k <= game.player_count; ++k) {
        const Player& p = player(k);
        if (p.money == 0 && game.broke_seen) {
            print_direct(" %sさん "_sj, p.name);
            print_direct("%.0f円｡"_sj, p.money);
        } else {
            print_stream(" %sさん "_sj, p.name);
            print_stream("%.0f円｡"_sj, p.money);
        }
        if (k % 2)
            print_stream("\r\x1b[40C");
        else if (k < MAX_PLAYERS)
            print_stream("\n");
        if (p.money == 0) game.current_player = BROKE_MARK;
    }
    if (!game.broke_seen && game.current_player == BROKE_MARK) game.broke_seen = 1;
}

void play_group() {
    for (;;) {
        draw_ring();
        draw_legend();
        if (!game.names_known) {
            game.names_known = 1;
            register_players();
        }
        std::memset(game.cell_marks, 0, sizeof game.cell_marks);
        game.current_player = 0;

        take_turns();
        call_parent();
        int result = spin();
        settle_group(result);
        end_if_all_broke();
        check_player_goals();
        if (result != 0) announce_round_end();
        ask_retry();
        sound_accept();
    }
}
