// The spin: the ball runs round the ring at a steady pace until the space key, brakes for six
// moves, then slows by a random step per move until a wait reaches 600 ms and it comes to rest.
//
// The result depends only on the cell where the space key is seen and on the one random step
// drawn then; the generator is seeded from the clock at every spin and nothing else in the
// spin draws from it.
#include "wheel/spin.h"

#include "base/sounds.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/sjis_literal.h"
#include "players/keys.h"
#include "players/panic.h"
#include "wheel/ring.h"

namespace {

enum SpinPhase { free_run = 0, braking = 1, slowing = 2 };

constexpr int START_DELAY_MS = 12;
constexpr int TICK_MS = 10;
constexpr int BLACK_HOLE_TICK_HZ = 1500;
constexpr int TICK_HZ = 3000;
constexpr int BRAKE_GROWTH_MS = 2;
constexpr int BRAKE_LIMIT_MS = 24;
constexpr int SLOW_STEP_RANGE = 37; // 20..56
constexpr int SLOW_STEP_MIN_MS = 20;
constexpr int ANNOUNCE_ABOVE_MS = 400;
constexpr int STOP_AT_MS = 600;
constexpr int STOP_TONE_HZ = 3000;
constexpr int STOP_TONE_MS = 1000;

// Waits for the key that sets the ball running. The game cannot be left from here: once the
// bets are down the ball has to roll.
void start_prompt() {
    set_text_color(COLOUR_YELLOW);
    print_direct("  （スペースキーで スタート ＆ ストップ）"_sj);
    set_text_color(COLOUR_WHITE);
    for (;;) {
        int key = read_key();
        if (key == KEY_HELP) {
            show_panic_screen();
        } else if (key == KEY_ESC) {
            sound_refuse();
            print_stream("\r\x1b[0K  \x1b[21mここで終了はできません。やるっきゃない！\x1b[m\r"_sj);
        } else {
            break;
        }
    }
    print_stream("\x1b[0K");
    move_cursor(1, 21);
    print_stream("\x1b[0K");
    move_cursor(BALL_REST_POSITION.column, BALL_REST_POSITION.row);
    print_direct("  ");
}

} // namespace

int spin() {
    start_prompt();
    seed_random(static_cast<unsigned>(seconds_now()) & 0xFFFFu);

    int cell_delay = START_DELAY_MS;
    int cell = 0;
    SpinPhase phase = free_run;
    int slow_step = 0;

    for (;;) {
        draw_cell(cell == 0 ? 36 : cell - 1);
        draw_ball(cell);
        show_cell_label(cell);
        if (cell_delay >= STOP_AT_MS) break;

        tone(cell == 0 ? BLACK_HOLE_TICK_HZ : TICK_HZ);
        pause_ms(TICK_MS);
        silence();

        if (phase == braking) {
            if (cell_delay == BRAKE_LIMIT_MS) phase = slowing;
            cell_delay += BRAKE_GROWTH_MS;
        }
        if (phase == slowing) cell_delay += slow_step;
        if (cell_delay > ANNOUNCE_ABOVE_MS) announce_number(cell);
        pause_ms(cell_delay);

        if (phase == slowing) {
            // Keys pressed while the ball slows are thrown away: it can no longer be touched.
            while (poll_key() != -1) {
            }
        } else if (phase == free_run) {
            if (poll_key() == KEY_SPACE) {
                phase = braking;
                slow_step = random_below(SLOW_STEP_RANGE) + SLOW_STEP_MIN_MS;
            }
        }
        cell = cell == 36 ? 0 : cell + 1;
    }

    // Keys pressed during the stop tone stay in the buffer for whoever reads next.
    tone(STOP_TONE_HZ);
    pause_ms(STOP_TONE_MS);
    end_sound();
    return cell;
}

void announce_number(int cell) {
    int column = cursor_column();
    int row = cursor_row();
    move_cursor(1, 2);
    print_stream("\x1b[16m%d\x1b[m\r\x1b[0K", cell);
    move_cursor(column, row);
}
