#include "bench/random_play.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "wheel/title.h"

namespace {

// What the game is waiting for, as its screen shows it.
enum class Prompt { unknown, panic, quit, members, name, number, stake, start, retry };

// A row's characters as the game wrote them, in Shift-JIS.
std::string row_bytes(int row) {
    std::string bytes;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = cell_at(column, row);
        if (cell.part == CELL_RIGHT) continue;
        if (cell.part == CELL_LEFT) bytes += static_cast<char>(cell.code >> 8);
        bytes += static_cast<char>(cell.code & 0xFF);
    }
    return bytes;
}

bool row_has(int row, const char* text) {
    return row_bytes(row).find(text) != std::string::npos;
}

Prompt read_prompt() {
    if (row_has(1, "第４章"_sj)) return Prompt::panic;
    if (row_has(2, "終了してもよろしいですか"_sj)) return Prompt::quit;
    for (int row = 21; row <= SCREEN_ROWS; ++row)
        if (row_has(row, "このメンバーで開始いたします"_sj)) return Prompt::members;
    // The other prompts stand on the cursor's row.
    const int row = cursor_row();
    if (row_has(row, "親になる最初の方"_sj) || row_has(row, "次の方のお名前"_sj))
        return Prompt::name;
    if (row_has(row, "なん番に賭けますか"_sj)) return Prompt::number;
    if (row_has(row, "いくら賭けますか"_sj)) return Prompt::stake;
    if (row_has(row, "スペースキーで"_sj) || row_has(row, "ここで終了はできません"_sj))
        return Prompt::start;
    if (row_has(row, "再挑戦"_sj)) return Prompt::retry;
    return Prompt::unknown;
}

// Keys that mean nothing at the prompts: the function keys send an inert code, the cursor and
// editing keys control codes or "!", and a letter is no digit.
constexpr int STRAY_PC_KEYS[] = {
    PC_KEY_F1,      PC_KEY_F1 + 4,    PC_KEY_F1 + 9,   PC_KEY_SHIFT_F1, PC_KEY_SHIFT_F1 + 6,
    PC_KEY_ROLL_UP, PC_KEY_ROLL_DOWN, PC_KEY_INS,      PC_KEY_DEL,      PC_KEY_UP,
    PC_KEY_RIGHT,   PC_KEY_DOWN,      PC_KEY_HOME_CLR,
};
constexpr const char* STRAY_BYTES[] = {"a", "x", "?", "/", "\t"};

// Full-width characters that names are made of, in UTF-8.
constexpr const char* NAME_CHARACTERS[] = {"た", "ろ", "う", "は", "な", "こ", "山", "田",
                                           "Ｑ", "７", "ア", "イ", "ン", "ー", "花", "子"};

class Driver;

// The headless host, asking the driver for keys whenever the game waits and none is left.
class DriverHost : public HeadlessHost {
  public:
    DriverHost(std::time_t start, Driver& driver) : HeadlessHost(start), driver_(driver) {}
    void wait_for_key() override;

  private:
    Driver& driver_;
};

class Driver {
  public:
    explicit Driver(const RandomPlayOptions& options)
        : options_(options), random_(options.seed * 2654435761u + 12345u) {}

    RandomPlay play();
    void plan(DriverHost& host);

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // True with `percent` per cent, raised in bold play for the mistakes.
    bool chance(double percent) {
        return std::uniform_real_distribution<double>(0, 100)(random_) < percent;
    }
    bool slip(double percent) { return chance(options_.bold ? percent * 3 : percent); }

    void press(std::string_view bytes, int wait_ms);
    void press_pc(int key_number, int wait_ms);
    void add(ScriptKey key);
    void type_text(std::string_view digits, int first_wait_ms);
    void stray_key(int wait_ms);
    // A wait that starts now, not at the key the game took last.
    int from_now(int ms) const;
    double bettor_money() const;

    void plan_number();
    void plan_stake();
    void plan_start();
    void plan_retry();
    void plan_quit();
    void plan_name();

    const RandomPlayOptions& options_;
    std::mt19937 random_;
    DriverHost* host_ = nullptr;
    RandomPlay play_;
    bool quitting_ = false;
    int unknown_in_a_row_ = 0;
};

void DriverHost::wait_for_key() {
    if (script_done()) driver_.plan(*this);
    HeadlessHost::wait_for_key();
}

int Driver::from_now(int ms) const {
    return static_cast<int>(host_->now_ms() - keyboard().last_taken_ms) + ms;
}

double Driver::bettor_money() const {
    if (game.player_count <= 1) return game.solo.money;
    return player(std::max<int>(1, game.current_player)).money;
}

void Driver::add(ScriptKey key) {
    if (options_.bold && chance(3)) key.screen_before = true;
    if (key.wait_ms > 0) play_.script += "wait " + std::to_string(key.wait_ms) + "\n";
    if (key.screen_before) play_.script += "screen\n";
    play_.script += script_key_line(key) + "\n";
    ++play_.keys;
    host_->add_key(std::move(key));
}

void Driver::press(std::string_view bytes, int wait_ms) {
    ScriptKey key;
    key.bytes = std::string(bytes);
    key.wait_ms = wait_ms;
    add(std::move(key));
}

void Driver::press_pc(int key_number, int wait_ms) {
    ScriptKey key;
    key.pc_key = key_number;
    key.wait_ms = wait_ms;
    add(std::move(key));
}

void Driver::type_text(std::string_view digits, int first_wait_ms) {
    int wait = first_wait_ms;
    for (char c : digits) {
        press(std::string_view(&c, 1), wait);
        wait = between(60, 250);
    }
}

void Driver::stray_key(int wait_ms) {
    if (chance(60))
        press_pc(STRAY_PC_KEYS[below(std::size(STRAY_PC_KEYS))], wait_ms);
    else
        press(STRAY_BYTES[below(std::size(STRAY_BYTES))], wait_ms);
}

void Driver::plan_number() {
    const int think = from_now(between(150, 1200));
    if (slip(1.5)) return press_pc(PC_KEY_HELP, think);
    if (slip(0.7)) return press("\x1b", think);
    if (slip(1.5)) return stray_key(think);
    if (slip(1.5)) { // a digit taken back
        type_text(std::to_string(between(0, 9)), think);
        return press("\x08", between(100, 300));
    }
    if (slip(1.5)) { // no such number: 0, 37..99 or three digits
        const int wrong = chance(30) ? 0 : (chance(50) ? between(37, 99) : between(100, 999));
        type_text(std::to_string(wrong), think);
        if (wrong < 100) press("\r", between(100, 400));
        return;
    }
    if (chance(4)) return press("\r", think); // RETURN alone bets on 1
    type_text(std::to_string(between(1, 36)), think);
    press("\r", between(100, 400));
}

void Driver::plan_stake() {
    const int think = from_now(between(150, 1200));
    const double money = bettor_money();
    if (slip(1)) return press_pc(PC_KEY_HELP, think);
    if (slip(0.5)) return press("\x1b", think);
    if (slip(1)) return stray_key(think);
    if (slip(0.7)) return press("0", think); // a stake never begins with 0
    if (slip(1) && money < 1e12) {           // more than there is
        type_text(std::to_string(static_cast<long long>(money) + between(1, 500)), think);
        return press("\r", between(100, 400));
    }
    if (options_.lasting) {
        // The least stake: below 100 yen the black hole gives back 100, so money lasts.
        type_text("1", think);
        return press("\r", between(100, 400));
    }
    const bool solo = game.player_count <= 1;
    const double all_in = options_.bold ? 8 : (solo ? 0.25 : 1.5);
    if (chance(all_in)) return press(".", think);
    // RETURN alone stakes 100 yen, or all there is below that: fine when there is plenty.
    if ((options_.bold || money >= 2000) && chance(10)) return press("\r", think);
    const double most = options_.bold ? money : std::max(1.0, money / 25);
    const auto top = static_cast<long long>(std::min(most, 1e12));
    const long long stake =
        std::uniform_int_distribution<long long>(1, std::max(1LL, top))(random_);
    type_text(std::to_string(stake), think);
    press("\r", between(100, 400));
}

void Driver::plan_start() {
    const int think = from_now(between(200, 1500));
    if (slip(1)) return press_pc(PC_KEY_HELP, think);
    if (slip(1)) return press("\x1b", think); // refused: the ball has to roll
    ++play_.rounds;
    press(chance(70) ? " " : (chance(50) ? "\r" : "s"), think);
    // The ball runs free until SPACE; a stray key before it is seen and passed over.
    int run = between(100, 3000);
    if (slip(5)) {
        const int early = between(20, run - 20);
        stray_key(early);
        run -= early;
    }
    press(" ", run);
    // An impatient key while the ball slows is thrown away.
    if (options_.bold && chance(10)) press("x", between(50, 300));
}

void Driver::plan_retry() {
    const int think = from_now(between(300, 2000));
    if (play_.rounds >= options_.rounds) {
        quitting_ = true;
        return press("\x1b", think);
    }
    if (slip(1)) return press("\x1b", think);
    if (game.player_count > 1 && slip(1)) return press_pc(PC_KEY_HELP, think);
    press(chance(80) ? "\r" : " ", think);
}

void Driver::plan_quit() {
    const int think = from_now(between(300, 1500));
    if (quitting_) return press("\r", think);
    // No; in bet entry ESC only asks again.
    if (slip(10)) return press("\x1b", think);
    press(chance(70) ? " " : "n", think);
}

void Driver::plan_name() {
    int wait = from_now(between(300, 2000));
    const int pick = below(100);
    if (pick < 30) return press("\r", wait); // the default name
    if (pick < 50) return press(" ", wait);  // a random comic name (player 1 the default)
    // A name of letters or of full-width characters; in bold play sometimes too long.
    const int length = options_.bold && chance(20) ? between(9, 12) : between(1, 8);
    const bool wide = chance(50);
    for (int i = 0; i < length; ++i) {
        if (wide)
            press(utf8_to_sjis(NAME_CHARACTERS[below(std::size(NAME_CHARACTERS))]), wait);
        else
            press(std::string(1, static_cast<char>('a' + below(26))), wait);
        wait = between(60, 250);
    }
    if (slip(3)) press("\x08", between(100, 300));
    press("\r", between(100, 400));
}

void Driver::plan(DriverHost& host) {
    host_ = &host;
    const Prompt prompt = read_prompt();
    unknown_in_a_row_ = prompt == Prompt::unknown ? unknown_in_a_row_ + 1 : 0;
    // A screen that stays unreadable is left alone: the script ends there.
    if (unknown_in_a_row_ > 20) return;
    switch (prompt) {
    case Prompt::panic:
        if (chance(85)) return press_pc(PC_KEY_HELP, from_now(between(300, 3000)));
        return stray_key(from_now(between(100, 600)));
    case Prompt::quit: return plan_quit();
    case Prompt::members:
        if (slip(3)) return press_pc(PC_KEY_HELP, from_now(between(300, 2000)));
        return press("\r", from_now(between(300, 2000)));
    case Prompt::name: return plan_name();
    case Prompt::number: return plan_number();
    case Prompt::stake: return plan_stake();
    case Prompt::start: return plan_start();
    case Prompt::retry: return plan_retry();
    case Prompt::unknown: return press("\r", from_now(500));
    }
}

// The game's arguments: one player with or without a name; several by their count (names
// asked for at the first round) or by their names.
std::vector<std::string> choose_arguments(std::mt19937& random, int players) {
    auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    static constexpr const char* NAMES[] = {"たろう", "はなこ", "Ken",  "ゆき",  "Ｑ７",
                                            "ジョン", "mika",   "次郎", "さくら"};
    std::vector<std::string> arguments;
    if (players <= 1) {
        if (chance(40)) arguments.emplace_back(NAMES[random() % std::size(NAMES)]);
        return arguments;
    }
    if (chance(50)) return {std::to_string(players)};
    for (int n = 0; n < players; ++n) arguments.emplace_back(NAMES[random() % std::size(NAMES)]);
    return arguments;
}

RandomPlay Driver::play() {
    // Somewhere in 2000..2029, so that every game's spins are seeded anew.
    play_.clock = 946684800 + static_cast<std::time_t>(random_() % (30u * 365 * 86400));
    play_.arguments = choose_arguments(random_, std::clamp(options_.players, 1, MAX_PLAYERS));
    play_.script =
        "clock " + calendar_text(play_.clock) + "\n" + script_args_line(play_.arguments) + "\n";

    DriverHost host(play_.clock, *this);
    host.set_keep_records(false);
    // Between the keys it plans, the game runs on: the ball slowing, the tunes.
    host.set_end_wait(1'000'000'000);
    std::vector<std::string> arguments;
    for (const std::string& argument : play_.arguments) arguments.push_back(utf8_to_sjis(argument));
    game = GameState{};
    title_state() = TitleState{};
    play_.status = run_headless(host, [&arguments] { program_start(arguments); });
    // A game that ended by itself ran on after its last key: so long, and a moment more.
    if (play_.status != 3)
        play_.script +=
            "wait " + std::to_string(logical_now_ms() - keyboard().last_taken_ms + 1) + "\n";
    set_host(nullptr);
    return play_;
}

} // namespace

RandomPlay make_random_play(const RandomPlayOptions& options) {
    Driver driver(options);
    return driver.play();
}
