// The wheel: 37 cells on a loop round the middle of the screen, numbered clockwise from the
// black hole at the top, with the ball's resting place and the number window inside.
#include "wheel/ring.h"

#include "base/state.h"
#include "platform/console.h"
#include "platform/sjis_literal.h"
#include "players/banner.h"

// Cell 0 sits one row below its neighbours, so that the black hole stands out at the top.
const CellPosition RING_CELLS[37] = {
    {39, 5},  {41, 4},  {44, 4},  {46, 5},  {48, 6},  {50, 7},  {52, 8},  {54, 9},
    {56, 10}, {56, 11}, {56, 12}, {56, 13}, {54, 14}, {52, 15}, {50, 16}, {48, 17},
    {46, 18}, {44, 19}, {41, 19}, {38, 19}, {35, 19}, {33, 18}, {31, 17}, {29, 16},
    {27, 15}, {25, 14}, {23, 13}, {23, 12}, {23, 11}, {23, 10}, {25, 9},  {27, 8},
    {29, 7},  {31, 6},  {33, 5},  {35, 4},  {38, 4},
};

namespace {

// Full-width labels for the window; the leading zero stays so every label fills the field.
constexpr const char* CELL_LABELS[37] = {
    "００"_sj, "０１"_sj, "０２"_sj, "０３"_sj, "０４"_sj, "０５"_sj, "０６"_sj, "０７"_sj,
    "０８"_sj, "０９"_sj, "１０"_sj, "１１"_sj, "１２"_sj, "１３"_sj, "１４"_sj, "１５"_sj,
    "１６"_sj, "１７"_sj, "１８"_sj, "１９"_sj, "２０"_sj, "２１"_sj, "２２"_sj, "２３"_sj,
    "２４"_sj, "２５"_sj, "２６"_sj, "２７"_sj, "２８"_sj, "２９"_sj, "３０"_sj, "３１"_sj,
    "３２"_sj, "３３"_sj, "３４"_sj, "３５"_sj, "３６"_sj,
};

// The window's frame in the machine's own line-drawing codes.
constexpr int WINDOW_COLUMN = 36;
constexpr int WINDOW_ROW = 13;
constexpr const char* WINDOW_TOP = "\x86\xae\x86\xa2\x86\xa2\x86\xb2";
constexpr const char* WINDOW_MIDDLE = "\x86\xa4    \x86\xa4";
constexpr const char* WINDOW_BOTTOM = "\x86\xb6\x86\xa2\x86\xa2\x86\xba";
constexpr int LABEL_COLUMN = 38;
constexpr int LABEL_ROW = 14;

} // namespace

void draw_ring() {
    clear_window();
    print_banner();
    game.current_player = 0;

    set_text_color(COLOUR_WHITE);
    move_cursor(35, 4);
    print_direct("○ ○ ○ ○"_sj); // 35, 36, 1, 2
    move_cursor(33, 5);
    print_direct("○    ◎"_sj); // 34, then the black hole
    move_cursor(RING_CELLS[3].column, RING_CELLS[3].row);
    print_direct("○"_sj);
    // Rows 6 to 18 hold one cell on each side: 33 down to 21 on the left, 4 to 16 on the right.
    for (int left = 33, right = 4; right <= 16; --left, ++right) {
        move_cursor(RING_CELLS[left].column, RING_CELLS[left].row);
        print_direct("○"_sj);
        move_cursor(RING_CELLS[right].column, RING_CELLS[right].row);
        print_direct("○"_sj);
    }
    move_cursor(35, 19);
    print_direct("○ ○ ○ ○"_sj); // 20, 19, 18, 17

    set_text_color(COLOUR_RED);
    move_cursor(BALL_REST_POSITION.column, BALL_REST_POSITION.row);
    print_direct("●"_sj);

    set_text_color(COLOUR_YELLOW);
    move_cursor(WINDOW_COLUMN, WINDOW_ROW);
    print_direct(WINDOW_TOP);
    move_cursor(WINDOW_COLUMN, WINDOW_ROW + 1);
    print_direct(WINDOW_MIDDLE);
    move_cursor(WINDOW_COLUMN, WINDOW_ROW + 2);
    print_direct(WINDOW_BOTTOM);

    set_text_color(COLOUR_WHITE);
    move_cursor(LABEL_COLUMN, LABEL_ROW);
    print_direct("・・"_sj);
}

void draw_cell(int cell) {
    move_cursor(RING_CELLS[cell].column, RING_CELLS[cell].row);
    print_direct(cell == 0 ? "◎"_sj : "○"_sj);
}

void draw_ball(int cell) {
    move_cursor(RING_CELLS[cell].column, RING_CELLS[cell].row);
    set_text_color(COLOUR_RED);
    print_direct("●"_sj);
    set_text_color(COLOUR_WHITE);
}

void show_cell_label(int cell) {
    move_cursor(LABEL_COLUMN, LABEL_ROW);
    print_direct(CELL_LABELS[cell]);
}
