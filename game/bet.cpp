// Bet entry: a number, then a stake, typed key by key on the two bottom rows, and the quit
// question that ESC opens there and at the retry prompts.
#include "game/bet.h"

#include <cstdlib>
#include <string>

#include "base/sounds.h"
#include "base/state.h"
#include "game/start.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"
#include "players/panic.h"
#include "wheel/bet_board.h"

namespace {

constexpr int NUMBER_MAX_DIGITS = 2;

bool several_players() {
    return game.player_count > 1;
}

// Whoever is betting: the one player, or the current one of several.
struct Seat {
    double& money;
    double& stake;
    std::int16_t& bet_number;
};

Seat bettor() {
    if (!several_players()) return {game.solo.money, game.solo.stake, game.solo.bet_number};
    Player& p = player(game.current_player);
    return {p.money, p.stake, p.bet_number};
}

bool is_digit(int key) {
    return key >= '0' && key <= '9';
}

// Returns the accepted number, 1..36.
int enter_number() {
    for (;;) {
        if (game.player_count == 1) {
            move_cursor(1, 23);
            print_stream("  %sさん"_sj, game.solo.name.c_str());
        }
        move_cursor(1, 24);
        print_stream("\x1b[J  なん番に賭けますか "_sj);
        set_text_color(COLOUR_YELLOW);
        print_direct("(１～３６  リターンのみで １) "_sj);
        set_text_color(COLOUR_WHITE);

        std::string text;
        bool restart = false;
        while (!restart) {
            int key = read_key();
            if (key == KEY_HELP) {
                show_panic_screen();
            } else if (!is_digit(key) && key != KEY_ENTER && key != KEY_BACKSPACE &&
                       key != KEY_ESC) {
                sound_error();
            } else if (key == KEY_ESC) {
                confirm_quit(true);
                restart = true; // what was typed is dropped
            } else if (key == KEY_BACKSPACE) {
                if (text.empty()) {
                    sound_error();
                } else {
                    print_stream("\x08 \x1b[D");
                    text.pop_back();
                }
            } else if (is_digit(key)) {
                text += static_cast<char>(key);
                print_stream("%c", key);
                // No number has three digits: the third one is shown, then all go.
                if (text.size() > NUMBER_MAX_DIGITS) {
                    sound_error();
                    print_stream("\x1b[3D\x1b[0K");
                    text.clear();
                }
            } else {
                if (text.empty()) {
                    text.assign(1, '1'); // g++ 12 warns falsely on = "1" when optimising
                    print_stream("1 ");
                }
                int number = std::atoi(text.c_str());
                if (number >= 1 && number <= 36) return number;
                sound_error();
                print_stream("\x1b[%dD\x1b[0K", static_cast<int>(text.size()));
                text.clear();
            }
        }
    }
}

// Returns the accepted stake, 1 to the money (or the whole money when it is below 1).
double enter_stake() {
    const double money = bettor().money;
    for (;;) {
        print_stream("\r\x1b[0K  いくら賭けますか  持ち金は %.0f円です "_sj, money);
        int prompt_column = cursor_column();
        int prompt_row = cursor_row();
        set_text_color(COLOUR_YELLOW);
        print_direct("\r\n    (リターンのみで１００円 ･ ピリオドで持ち金全額)"_sj);
        move_cursor(prompt_column, prompt_row);
        set_text_color(COLOUR_WHITE);

        // The text on the field; after the period key it is the whole money, which may be
        // longer than the digits a player can type.
        std::string text;
        const int field_column = cursor_column();
        const int field_row = cursor_row();
        bool restart = false;
        while (!restart) {
            int key = read_key();
            bool check = false;
            if (key == KEY_HELP) {
                show_panic_screen();
            } else if (!is_digit(key) && key != KEY_ENTER && key != KEY_BACKSPACE &&
                       key != KEY_ESC && key != KEY_PERIOD) {
                sound_error();
            } else if (key == KEY_ESC) {
                int column = cursor_column();
                int row = cursor_row();
                confirm_quit(true);
                move_cursor(column, row);
                print_stream("\r");
                restart = true; // what was typed is dropped
            } else if (key == KEY_BACKSPACE) {
                if (text.empty()) {
                    sound_error();
                } else {
                    print_stream("\x08\x1b[0K");
                    text.pop_back();
                }
            } else if (key == KEY_PERIOD) {
                text = format_text("%.0f", {money});
                move_cursor(field_column, field_row);
                print_stream("\x1b[0K%s", text);
                check = true;
            } else if (key == '0' && text.empty()) {
                sound_error(); // a stake cannot begin with zero
            } else if (key == KEY_ENTER) {
                check = true;
            } else {
                text += static_cast<char>(key);
                if (key == '0') {
                    move_cursor(field_column, field_row);
                    print_stream("\x1b[0K%s", text);
                } else {
                    print_stream("%c", key);
                }
                check = text.size() >= STAKE_MAX_DIGITS;
            }
            if (!check) continue;

            const double value = text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
            if (value > money) {
                sound_error();
                print_stream("\x1b[%dD\x1b[0K", static_cast<int>(text.size()));
                text.clear();
            } else if (value == 0) {
                // Enter alone: the base stake, or all there is when that is less.
                if (money < BASE_STAKE) {
                    print_stream("%.0f", money);
                    return money;
                }
                print_stream("100");
                return BASE_STAKE;
            } else {
                return value;
            }
        }
    }
}

} // namespace

void confirm_quit(bool esc_asks_again) {
    for (;;) {
        sound_ask_quit();
        move_cursor(1, 2);
        print_stream(
            "\x1b[43m  終了してもよろしいですか \x1b[47m YES＝リターン \x1b[43m NO＝スペース ？ \x1b[m\r"_sj);
        int key = read_key();
        if (key == KEY_ENTER) shutdown();
        if (key == KEY_ESC && esc_asks_again) continue;
        break;
    }
    print_stream("\x1b[0K");
    sound_jingle();
}

void enter_bet() {
    const int number = enter_number();
    // The board is drawn before the number is marked, so that nobody's own bet shows as taken.
    show_bet(number);
    const Seat seat = bettor();
    seat.bet_number = static_cast<std::int16_t>(number);
    if (several_players()) game.cell_marks[number] = static_cast<std::uint8_t>(number);

    seat.stake = enter_stake();
    if (several_players()) clear_bet_text();
    sound_accept();
}
