// The bets of a round round the ring: an arrow beside each number taken, the latest number in
// the ring's middle and, with several players, who put their chip where.
#include "wheel/bet_board.h"

#include "base/sounds.h"
#include "base/state.h"
#include "platform/console.h"
#include "platform/sjis_literal.h"
#include "wheel/ring.h"

namespace {

constexpr const char* PLAYER_LINES[MAX_PLAYERS] = {
    "Ｐ１ %2d 置き"_sj, "Ｐ２ %2d 置き"_sj, "Ｐ３ %2d 置き"_sj, "Ｐ４ %2d 置き"_sj,
    "Ｐ５ %2d 置き"_sj, "Ｐ６ %2d 置き"_sj, "Ｐ７ %2d 置き"_sj, "Ｐ８ %2d 置き"_sj,
};

constexpr int PLAYER_LINE_COLUMN = 67;
constexpr int BET_TEXT_COLUMN = 35;
constexpr int BET_TEXT_ROW = 11;

// Each arrow stands just outside its cell and points at it: down onto the top row, left onto
// the right side, up onto the bottom row, right onto the left side.
void draw_arrow(int number) {
    const CellPosition cell = RING_CELLS[number];
    if (number >= 35 || number <= 2) {
        move_cursor(cell.column, cell.row - 1);
        print_direct("↓"_sj);
    } else if (number <= 16) {
        move_cursor(cell.column + 2, cell.row);
        print_direct("←"_sj);
    } else if (number <= 20) {
        move_cursor(cell.column, cell.row + 1);
        print_direct("↑"_sj);
    } else {
        move_cursor(cell.column - 2, cell.row);
        print_direct("→"_sj);
    }
}

} // namespace

void show_bet(int number) {
    int column = cursor_column();
    int row = cursor_row();

    if (game.player_count > 1) {
        set_text_color(COLOUR_BLUE);
        if (game.current_player >= 1 && game.current_player <= MAX_PLAYERS) {
            move_cursor(PLAYER_LINE_COLUMN, 12 + game.current_player);
            print_direct(PLAYER_LINES[game.current_player - 1], number);
        }
    }

    // Cyan tells the players that someone earlier in the round took this number already.
    set_text_color(game.cell_marks[number] == number ? COLOUR_CYAN : COLOUR_YELLOW);
    draw_arrow(number);

    // Every bet text is ten columns wide, so each covers the one before.
    set_text_color(COLOUR_BLUE);
    move_cursor(BET_TEXT_COLUMN, BET_TEXT_ROW);
    if (number < 10)
        print_direct("  %sに賭け"_sj, FULL_WIDTH_DIGITS[number]);
    else
        print_direct("%s%sに賭け"_sj, FULL_WIDTH_DIGITS[number / 10],
                     FULL_WIDTH_DIGITS[number % 10]);

    set_text_color(COLOUR_WHITE);
    sound_accept();
    move_cursor(column, row);
}

void clear_bet_text() {
    const int column = cursor_column();
    const int row = cursor_row();
    move_cursor(BET_TEXT_COLUMN, BET_TEXT_ROW);
    print_direct("          ");
    move_cursor(column, row);
}
