#include "bench/bench_ring.h"

#include "platform/console.h"
#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"

// Text in a colour of the PC at a place, straight to the screen.
void put(int column, int row, int colour, const char* text) {
    set_text_color(colour);
    move_cursor(column, row);
    print_direct(text);
    set_text_color(COLOUR_WHITE);
}

// The ring as a round shows it before the start: the ring, the legend and the bottom lines.
void draw_ring_screen() {
    draw_ring();
    draw_legend();
    move_cursor(1, 24);
    print_direct("  持ち金 1000円  1に 100円賭けてスタート"_sj);
    move_cursor(1, 25);
    set_text_color(COLOUR_YELLOW);
    print_direct("  （スペースキーで スタート ＆ ストップ）"_sj);
    set_text_color(COLOUR_WHITE);
    console().cursor_visible = false;
}

// One move of the ball as the spin makes it: the cell before gets its glyph back, the ball goes
// on the cell, the window shows its label.
void move_ball(int cell) {
    draw_cell((cell + 36) % 37);
    draw_ball(cell);
    show_cell_label(cell);
}
