// Everyone's money in cyan below the goal ladder, one player a row from row 13.
#include "players/money_summary.h"

#include "base/state.h"
#include "platform/console.h"
#include "platform/sjis_literal.h"

void show_money_summary() {
    int column = cursor_column();
    int row = cursor_row();
    set_text_color(COLOUR_CYAN);
    move_cursor(1, 12);
    print_direct("    皆の持ち金"_sj);
    move_cursor(1, 13);
    for (int p = 1; p <= game.player_count; ++p) {
        // Twenty columns hold any amount below 10^16 yen; a longer line is written in full.
        print_direct("                    ");
        print_stream("\r");
        print_direct("P%d %.0f\r\n", p, player(p).money);
    }
    set_text_color(COLOUR_WHITE);
    move_cursor(column, row);
}
