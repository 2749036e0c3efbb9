#include "fuzz/invariants.h"

#include <cmath>

#include "game/state.h"
#include "platform/console.h"

namespace {

bool whole_and_not_negative(double money) {
    return std::isfinite(money) && money >= 0 && std::floor(money) == money;
}

// A round moves money only by its own rules: a loss, a win of one, four or nine stakes, or
// the black hole's 100 yen.
bool allowed_change(double before, double after, double stake) {
    if (after == before || after == BASE_STAKE) return true;
    if (before == 0) return false; // a player without money only ever gets the black hole's 100
    return after == before - stake || after == before + stake || after == before + 4 * stake ||
           after == before + 9 * stake;
}

std::string check_slot(InvariantWatch& watch, int slot, double money, double stake, int tier,
                       bool in_game) {
    std::string where = slot == 0 ? "solo" : "player " + std::to_string(slot);
    if (slot == 0 && !in_game) return {}; // the one-player record rests in a group game
    if (!whole_and_not_negative(money)) return where + ": money " + std::to_string(money);
    if (!in_game && money != 0) return where + ": a slot outside the game holds money";
    if (tier < 0 || tier > 3) return where + ": goal tier " + std::to_string(tier);
    if (watch.seen) {
        if (tier < watch.goal_tier[slot]) return where + ": goal tier fell";
        if (money != watch.money[slot]) {
            ++watch.money_changes;
            if (!allowed_change(watch.money[slot], money, watch.stake[slot]) &&
                !allowed_change(watch.money[slot], money, stake))
                return where + ": money went from " + std::to_string(watch.money[slot]) + " to " +
                       std::to_string(money) + " with a stake of " + std::to_string(stake);
        }
    }
    watch.money[slot] = money;
    watch.stake[slot] = stake;
    watch.goal_tier[slot] = tier;
    return {};
}

std::string check_screen() {
    if (cursor_column() < 1 || cursor_column() > SCREEN_COLUMNS || cursor_row() < 1 ||
        cursor_row() > SCREEN_ROWS)
        return "cursor outside the screen";
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(column, row);
            if (cell.part == CELL_LEFT) {
                if (column == SCREEN_COLUMNS || cell_at(column + 1, row).part != CELL_RIGHT ||
                    cell_at(column + 1, row).code != cell.code)
                    return "half a character at " + std::to_string(column) + "," +
                           std::to_string(row);
                ++column;
            } else if (cell.part == CELL_RIGHT) {
                return "a lone right half at " + std::to_string(column) + "," + std::to_string(row);
            } else if (cell.code > 0xFF) {
                return "a one-cell character with two bytes";
            }
        }
    return {};
}

} // namespace

std::string check_invariants(InvariantWatch& watch) {
    ++watch.checks;
    std::string fault = check_screen();
    if (!fault.empty()) return fault;
    fault = check_slot(watch, 0, game.solo.money, game.solo.stake, game.solo.goal_tier,
                       game.player_count < 2);
    for (int slot = 1; fault.empty() && slot <= MAX_PLAYERS; ++slot) {
        const Player& p = player(slot);
        fault = check_slot(watch, slot, p.money, p.stake, p.goal_tier,
                           game.player_count >= 2 && slot <= game.player_count);
    }
    watch.seen = true;
    return fault;
}
