// The legend beside the ring: the keys and payouts on the right, the goal ladder on the left.
#include "wheel/legend.h"

#include "base/state.h"
#include "platform/console.h"
#include "platform/sjis_literal.h"
#include "players/money_summary.h"

namespace {

struct LegendLine {
    int column, row, colour;
    const char* text;
};

// Each goal is joined to its title by a bracket of a top-left and a bottom-left corner.
constexpr LegendLine LEGEND[] = {
    {67, 3, COLOUR_YELLOW, "終了＝ＥＳＣ"_sj},
    {67, 5, COLOUR_GREEN, "的中＝１０倍"_sj},
    {67, 7, COLOUR_GREEN, "１ずれ＝５倍"_sj},
    {67, 9, COLOUR_GREEN, "２ずれ＝２倍"_sj},
    {67, 11, COLOUR_GREEN, "０＝黒穴地獄"_sj},
    {67, 12, COLOUR_GREEN, "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2"},
    {1, 3, COLOUR_MAGENTA, "\x86\xae８００万円以上"_sj},
    {1, 4, COLOUR_MAGENTA, "\x86\xb6ミリオネアー"_sj},
    {1, 6, COLOUR_MAGENTA, "\x86\xae８０億円以上"_sj},
    {1, 7, COLOUR_MAGENTA, "\x86\xb6ビリオネアー"_sj},
    {1, 9, COLOUR_MAGENTA, "\x86\xae８兆円以上"_sj},
    {1, 10, COLOUR_MAGENTA, "\x86\xb6トゥラリオネアー"_sj},
    {1, 11, COLOUR_MAGENTA,
     "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2"},
};

} // namespace

void draw_legend() {
    for (const LegendLine& line : LEGEND) {
        set_text_color(line.colour);
        move_cursor(line.column, line.row);
        print_direct(line.text);
    }
    set_text_color(COLOUR_WHITE);
    if (game.player_count > 1) show_money_summary();
}
