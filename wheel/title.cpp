// The title spiral runs eleven laps inwards, two columns a step along the rows and one row a
// step down the columns, so that it looks round on the tall cells; one dot of it is on the
// screen at a time.
#include "wheel/title.h"

#include "base/sounds.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/sjis_literal.h"

namespace {
TitleState the_title;

constexpr int TITLE_LAPS = 11;
constexpr int TICK_EVERY = 10;
constexpr int STEP_MS = 8;

void step_at(int column, int row) {
    move_cursor(column, row);
    ball_step();
}
} // namespace

TitleState& title_state() {
    return the_title;
}

void title_animation() {
    set_text_color(COLOUR_RED);
    for (int i = 1; i <= TITLE_LAPS; ++i) {
        for (int column = 15 + 2 * i; column <= 63 - 2 * i; column += 2) step_at(column, i + 1);
        for (int row = i + 2; row <= 25 - i; ++row) step_at(63 - 2 * i, row);
        for (int column = 61 - 2 * i; column >= 15 + 2 * i; column -= 2) step_at(column, 25 - i);
        for (int row = 24 - i; row >= i + 2; --row) step_at(15 + 2 * i, row);
    }
    step_at(39, 13); // the ball comes to rest in the middle
    set_text_color(COLOUR_WHITE);
    end_sound();
    move_cursor(27, 11);
    print_direct("ＲＯＵＬＥＴＴＥ  ＧＡＭＥ"_sj);
    move_cursor(27, 13);
    print_direct("ＺＯＲＶＡＮＥ"_sj);
    pause_ms(400);
}

void ball_step() {
    ++the_title.step;
    print_direct("●"_sj);
    if (the_title.step % TICK_EVERY == 0) {
        // Nothing has seeded the random stream yet, so these pitches are the same every time.
        tone(random_below(3000) + 2000);
        pause_ms(STEP_MS);
        silence();
    } else {
        pause_ms(STEP_MS);
    }
    // The whole row goes, so that no trace of the spiral stays behind.
    print_stream("\x1b[2K");
}
