// The two goal celebrations: a flashing row with a melody when several players share the
// screen, a screen of confetti with random tones for one player.
#include "wheel/celebrate.h"

#include "base/sounds.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random.h"
#include "platform/sjis_literal.h"
#include "players/banner.h"

namespace {

enum RowPicture { RINGS, DOTS };

struct RowFrame {
    RowPicture picture;
    int hz;
    int ms;
    int second_hz; // 0: the frame has one note
    int second_ms;
};

// The melody climbs as the row flashes; frame 14 splits its time into two notes.
constexpr RowFrame ROW_FRAMES[] = {
    {RINGS, 750, 140, 0, 0},  {DOTS, 900, 140, 0, 0},    {RINGS, 750, 140, 0, 0},
    {DOTS, 900, 140, 0, 0},   {RINGS, 1200, 140, 0, 0},  {DOTS, 900, 140, 0, 0},
    {RINGS, 1200, 140, 0, 0}, {DOTS, 900, 140, 0, 0},    {RINGS, 1500, 140, 0, 0},
    {DOTS, 1200, 140, 0, 0},  {RINGS, 1500, 140, 0, 0},  {DOTS, 1200, 140, 0, 0},
    {RINGS, 1800, 140, 0, 0}, {DOTS, 900, 70, 1200, 70}, {RINGS, 1500, 140, 0, 0},
    {DOTS, 1800, 140, 0, 0},  {RINGS, 2400, 280, 0, 0},
};

// 26 pairs of a blank and a full-width mark: 78 columns, then back to the row's start so the
// next frame overwrites this one.
void print_row_picture(RowPicture picture) {
    const char* mark = picture == RINGS ? " ◎"_sj : " ・"_sj;
    for (int i = 0; i < 26; ++i) print_direct("%s", mark);
    print_direct("\r");
}

constexpr int CONFETTI_FILL = 800;
constexpr int CONFETTI_PLACEMENTS = 2400;
constexpr int CONFETTI_TONE_EVERY = 80;

} // namespace

void celebrate_rows() {
    set_text_color(COLOUR_RED);
    // The beeper is never silenced between notes: each tone just changes the pitch.
    for (const RowFrame& frame : ROW_FRAMES) {
        print_row_picture(frame.picture);
        tone(frame.hz);
        pause_ms(frame.ms);
        if (frame.second_hz) {
            tone(frame.second_hz);
            pause_ms(frame.second_ms);
        }
    }
    end_sound();
    set_text_color(COLOUR_WHITE);
}

void celebrate_confetti(const char* glyph) {
    clear_window();
    print_banner();
    move_cursor(1, 3);
    set_text_color(COLOUR_MAGENTA);
    // 800 full-width glyphs are 1,600 columns: rows 3 to 22 exactly.
    for (int i = 0; i < CONFETTI_FILL; ++i) print_direct("%s", glyph);
    for (int i = 0; i < CONFETTI_PLACEMENTS; ++i) {
        // The filled area is a grid of two-column glyphs starting at column 1, so a glyph
        // goes to an odd column only; an even one would split two of them.
        int column = random_below(79);
        if (column % 2 == 0) ++column;
        const int row = random_below(20) + 3;
        move_cursor(column, row);
        set_text_color(random_below(7) + 1);
        print_direct("%s", glyph);
        // One random pitch sounds on until the next one replaces it.
        if (i % CONFETTI_TONE_EVERY == 0) {
            tone(random_below(3000) + 2000);
            pause_ms(5);
        }
    }
    end_sound();
    // Like every drawing, the celebration hands the screen back in white.
    set_text_color(COLOUR_WHITE);
}
