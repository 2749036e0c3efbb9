// Registration: every player's name at the bottom of the first round's screen, then the list
// of members and one key to begin.
#include "players/registration.h"

#include <cstring>

#include "base/sounds.h"
#include "base/state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"
#include "players/name_pool.h"
#include "players/panic.h"

namespace {

constexpr const char* DEFAULT_NAMES[MAX_PLAYERS] = {
    "Ｑ７座長"_sj, "２番"_sj, "３番"_sj, "４番"_sj, "５番"_sj, "６番"_sj, "７番"_sj, "８番"_sj,
};

// A pool name nobody in this run has had yet. At most seven are drawn from 102, so the loop
// always finds one.
const char* draw_random_name() {
    for (;;) {
        int index = random_below(NAME_POOL_SIZE);
        if (game.name_draw_marks[index]) continue;
        game.name_draw_marks[index] = 1;
        return random_name_pool[index];
    }
}

// Reads keys until player n's name is in. Nothing is echoed but what is typed, byte by byte.
void edit_name(int n) {
    game.asked_player = static_cast<std::int16_t>(n);
    char field[NAME_MAX_BYTES + 1] = {};
    int length = 0;
    // A lead byte refused for want of room takes its trail byte with it, so that half a
    // character never reaches the name (nor a stray trail byte pass as a character of its own).
    bool dropping_trail = false;
    // A lead byte taken waits for its trail byte. Any other key drops it first, as if it had
    // never been typed: a name holds whole characters only, and Backspace removes the last
    // character the player can see.
    bool awaiting_trail = false;
    const char* fallback = nullptr;
    for (;;) {
        int key = read_key();
        if (dropping_trail) {
            dropping_trail = false;
            if (sjis_is_trail(static_cast<unsigned char>(key))) continue;
        }
        if (awaiting_trail) {
            awaiting_trail = false;
            if (sjis_is_trail(static_cast<unsigned char>(key))) {
                field[length++] = static_cast<char>(key);
                print_stream("%c", key);
                continue;
            }
            print_stream("\x08\x1b[0K"); // the stream shows the lead alone, then erases it
            field[--length] = 0;
        }
        if (key == KEY_HELP) {
            show_panic_screen();
        } else if (key == KEY_BACKSPACE) {
            if (length == 0) {
                sound_error();
                continue;
            }
            if (ends_with_double_byte(field)) {
                print_stream("\x08 \x08");
                field[--length] = 0;
            }
            print_stream("\x08\x1b[0K");
            field[--length] = 0;
        } else if (key == KEY_SPACE && length == 0) {
            fallback = n == 1 ? DEFAULT_NAMES[0] : draw_random_name();
            break;
        } else if (key == KEY_ENTER) {
            if (length == 0) fallback = DEFAULT_NAMES[n - 1];
            break;
        } else if (length >= NAME_MAX_BYTES || key < 32) {
            sound_error();
        } else if (sjis_is_lead(static_cast<unsigned char>(key)) && length == NAME_MAX_BYTES - 1) {
            sound_error();
            dropping_trail = true;
        } else {
            field[length++] = static_cast<char>(key);
            print_stream("%c", key);
            awaiting_trail = sjis_is_lead(static_cast<unsigned char>(key));
        }
    }
    if (fallback) {
        std::strcpy(field, fallback);
        print_stream("%s", field);
        if (n > 1) pause_ms(300);
    }
    std::strcpy(player(n).name, field);
    sound_accept();
}

} // namespace

bool ends_with_double_byte(const char* text) {
    bool double_byte = false;
    for (const char* at = text; *at; ++at) {
        double_byte = sjis_is_lead(static_cast<unsigned char>(*at));
        if (double_byte && at[1]) ++at;
    }
    return double_byte;
}

void register_players() {
    seed_random(static_cast<unsigned>(seconds_now()));

    move_cursor(1, 21);
    print_stream("  プレイヤー%s人のお名前を登録します  全角で８文字以内"_sj,
                 FULL_WIDTH_DIGITS[game.player_count]);

    move_cursor(1, 23);
    print_stream("1 親になる最初の方＝ "_sj);
    edit_name(1);
    for (int n = 2; n <= game.player_count; ++n) {
        move_cursor(1, 24);
        print_stream("\r\x1b[0K%d 次の方のお名前＝ "_sj, n);
        edit_name(n);
    }

    move_cursor(1, 21);
    print_stream("\x1b[16mﾄｰﾛｸｼｭｳﾘｮｳ \x1b[m\r\x1b[0K"_sj);
    sound_reward_1();
    pause_ms(200);

    print_stream("\x1b[J");
    for (int n = 1; n + 1 <= game.player_count; n += 2)
        print_stream(" %sさん\r\x1b[41C%sさん\n"_sj, player(n).name, player(n + 1).name);
    if (game.player_count % 2) print_stream(" %sさん\n"_sj, player(game.player_count).name);
    print_stream("    このメンバーで開始いたします。どれかキーを押してください。"_sj);

    move_cursor(1, 21);
    game.asked_player = 1;
    if (read_key() == KEY_HELP) show_panic_screen();
    sound_ready();
    print_stream("\x1b[J");
}
