// Start-up prepares the keys and the screen, reads the command line into the game's record,
// plays the title and hands over to the round loop; every end of a game comes back here.
#include "game/start.h"

#include <cstring>

#include "base/sounds.h"
#include "base/state.h"
#include "game/group.h"
#include "game/solo.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "players/banner.h"
#include "players/keys.h"
#include "wheel/title.h"

namespace {

constexpr int FIRST_USAGE_COUNT = 9; // a first argument reading this much or more

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The machine's command line holds 127 bytes: less the blank before the first word and the
// closing return, a lone name can have 125.
constexpr int SOLO_NAME_MAX_BYTES = 125;

// A first argument ending in "?", reading as 9 or more, or more names than there are seats.
bool asks_for_usage(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    const std::string& first = arguments[0];
    if (!first.empty() && first.back() == '?') return true;
    if (read_decimal(first) >= FIRST_USAGE_COUNT) return true;
    return arguments.size() > MAX_PLAYERS;
}

void read_players(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1) {
        const std::string& only = arguments[0];
        long count = read_decimal(only);
        if (only.size() == 1 && count >= 2 && count <= MAX_PLAYERS) {
            // The names are asked for at the first round.
            game.player_count = static_cast<std::int16_t>(count);
        } else if (only.size() > 1) {
            game.player_count = 1;
            // One player's name is used whole, as far as the machine's command line could
            // hold it: a longer one would run past the bottom row and scroll the ring away.
            game.solo.name = cut_name(only, SOLO_NAME_MAX_BYTES);
        }
        return;
    }
    if (arguments.size() >= 2) {
        int number = 1;
        for (const std::string& argument : arguments) {
            std::string name = cut_name(argument, NAME_MAX_BYTES);
            std::memcpy(player(number).name, name.c_str(), name.size() + 1);
            ++number;
        }
        game.player_count = static_cast<std::int16_t>(arguments.size());
        game.names_known = 1;
    }
}

} // namespace

long read_decimal(std::string_view text) {
    constexpr long LIMIT = 1'000'000'000L; // far past every count the rules look at
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < LIMIT) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::string cut_name(std::string_view name, int limit) {
    std::size_t kept = 0;
    while (kept < name.size()) {
        std::size_t length = sjis_is_lead(static_cast<unsigned char>(name[kept])) ? 2 : 1;
        if (kept + length > static_cast<std::size_t>(limit)) break;
        kept += length;
    }
    return std::string(name.substr(0, kept));
}

void program_start(const std::vector<std::string>& arguments) {
    game.solo.money = START_MONEY;
    game.solo.stake = BASE_STAKE;
    game.solo.bet_number = 1;
    game.solo.goal_tier = 0;
    game.names_known = 0;

    save_key_definitions();
    install_key_definitions();
    print_stream("\x1b[>5h\x1b[>1h"); // hide the cursor and the function-key line
    clear_window();
    if (asks_for_usage(arguments)) show_usage_and_exit();

    title_animation();
    sound_jingle();

    for (Player& p : game.players) p.name[0] = 0;
    std::memset(game.name_draw_marks, 0, sizeof game.name_draw_marks);
    clear_window();
    print_banner();

    read_players(arguments);
    if (game.player_count >= 2)
        for (int number = 1; number <= game.player_count; ++number)
            player(number).money = START_MONEY;

    // The title's reading, for whoever listens to the stream rather than looks at the screen.
    print_stream("\x1b[16mｿﾞﾙｳﾞｪｲﾝ \r\x1b[0K\x1b[m"_sj);

    if (game.player_count <= 1)
        play_solo();
    else
        play_group();
}

void shutdown() {
    print_stream("\x1b[>5l\x1b[>1l"); // the cursor and the function-key line come back
    sound_goodbye();
    restore_key_definitions();
    clear_window();
    end_program(1);
}
