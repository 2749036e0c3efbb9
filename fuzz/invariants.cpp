/*
 * Compares the global game state and the console with what must hold, and with the snapshot that
 * the previous look left in InvariantWatch. Each look takes the screen first, then each slot by
 * itself, then the players' money as one round, and stops at the first fault. The snapshot is
 * renewed after a look without fault, so a failed look leaves the last good state in place. The
 * first look has nothing to compare with: it tests the present values and sets the baseline.
 */
#include "fuzz/invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/payout.h"
#include "base/state.h"
#include "goals/goals.h"
#include "platform/console.h"
#include "platform/sjis.h"

namespace {

bool whole_and_not_negative(double money) {
    // Infinity equals its own floor, so isfinite is what turns it away; NaN fails there too.
    return std::isfinite(money) && money >= 0 && std::floor(money) == money;
}

// Every lead byte followed by its trail byte.
bool whole_characters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!sjis_is_lead(static_cast<unsigned char>(text[i]))) continue;
        if (i + 1 >= text.size() || !sjis_is_trail(static_cast<unsigned char>(text[i + 1])))
            return false;
        // Steps over the trail byte, which may itself lie in the lead range: 0x81 0x82 is one
        // character, not a character and a half.
        ++i;
    }
    return true;
}

// Past 2^53 yen a double holds only some whole numbers, and a sum lands on the nearest: once
// the money, or the amount the game adds up on the way (the money with ten stakes paid), is
// that large, the sum is right to its last few bits, however the game adds it up.
bool same_sum(double money, double expected, double on_the_way) {
    constexpr double EXACT_UP_TO = 9007199254740992.0; // 2^53
    if (money == expected) return true;
    const double size = std::max({std::fabs(money), std::fabs(expected), std::fabs(on_the_way)});
    // The slack grows with the largest figure involved: about 10 yen at 1e16, none at or below
    // 2^53.
    return size > EXACT_UP_TO && std::fabs(money - expected) <= size * 1e-15;
}

// The highest goal that `money` reaches.
int tier_for(double money) {
    static const double goals[GOAL_TOP_TIER] = {goal_threshold(1), goal_threshold(2),
                                                goal_threshold(3)};
    // Stops at the first goal not reached, so the thresholds must rise with the tier; money equal
    // to a threshold reaches it.
    int tier = 0;
    while (tier < GOAL_TOP_TIER && money >= goals[tier]) ++tier;
    return tier;
}

// Stakes gained (or, at -1, lost) for each outcome of a bet: the stake was never taken off.
int stakes_gained(Outcome outcome) {
    // With a factor of 10, a stake of 100 out of 100 yen gains nine stakes and leaves 1000; a
    // factor of 0 gives -1, the stake lost.
    return payout_factor(outcome) - 1;
}
int stakes_gained_at(int distance) {
    return payout_at(distance).factor - 1;
}

// One shape for the solo game and the players, so that the same checks serve both. The numbers are
// copies, but `name` is a view into the live game and holds only until that changes.
struct Slot {
    double money, stake;
    int bet_number, goal_tier;
    bool in_game;
    std::string_view name;
};

// Slot 0 is in the game below two players, slots 1 up to the player count from two on, so the two
// kinds are not in play together. strnlen allows for a name that fills its array without a NUL.
Slot slot_now(int slot) {
    if (slot == 0)
        return {game.solo.money,     game.solo.stake,       game.solo.bet_number,
                game.solo.goal_tier, game.player_count < 2, game.solo.name};
    const Player& p = player(slot);
    return {p.money,
            p.stake,
            p.bet_number,
            p.goal_tier,
            game.player_count >= 2 && slot <= game.player_count,
            std::string_view(p.name, strnlen(p.name, sizeof p.name))};
}

std::string where(int slot) {
    return slot == 0 ? "solo" : "player " + std::to_string(slot);
}
std::string yen(double money) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", money);
    return text;
}

// What holds of one slot at any moment, and of its own changes since the last look.
std::string check_slot(const InvariantWatch& watch, int slot, const Slot& now) {
    const std::string at = where(slot);
    if (!now.in_game) {
        if (slot > 0 && now.money != 0) return at + ": a slot outside the game holds money";
        return {};
    }
    if (!whole_and_not_negative(now.money)) return at + ": money " + yen(now.money);
    if (now.goal_tier < 0 || now.goal_tier > GOAL_TOP_TIER)
        return at + ": goal tier " + std::to_string(now.goal_tier);
    // 0 passes as well as the cells 1 to 36.
    if (now.bet_number < 0 || now.bet_number > 36)
        return at + ": bet number " + std::to_string(now.bet_number);
    if (slot > 0 && now.name.size() > static_cast<std::size_t>(NAME_MAX_BYTES))
        return at + ": a name of more than 16 bytes";
    if (!whole_characters(now.name)) return at + ": a name with half a character";
    // What follows compares two looks, so the slot must have been in the game at the last one too.
    if (!watch.seen || !watch.in_game[slot]) return {};

    if (now.goal_tier < watch.goal_tier[slot]) return at + ": goal tier fell";
    // Tested only when it changes, since an old stake may rightly exceed the money: 100 yen all in
    // and lost leaves a stake of 100 with 0 yen.
    if (now.stake != watch.stake[slot]) {
        // A new stake lies between one yen and all the money (the number is set first).
        if (!whole_and_not_negative(now.stake) || now.stake < 1 || now.stake > now.money)
            return at + ": a stake of " + yen(now.stake) + " with " + yen(now.money);
    }
    if (now.money != watch.money[slot] && watch.goal_tier[slot] < tier_for(watch.money[slot]))
        return at + ": " + yen(watch.money[slot]) + " yen moved on before its goal was awarded";
    if (slot == 0 && now.money != watch.money[slot]) {
        // The black hole sets the money to BASE_STAKE whatever it was before. Any other outcome
        // moves it by whole stakes: 1000 yen with 100 lost must become 900.
        const double expected = game.outcome == Outcome::black_hole
                                    ? BASE_STAKE
                                    : watch.money[0] + stakes_gained(game.outcome) * now.stake;
        if (!same_sum(now.money, expected, watch.money[0] + payout_at(0).factor * now.stake))
            return at + ": money went from " + yen(watch.money[0]) + " to " + yen(now.money) +
                   " with a stake of " + yen(now.stake) + " and outcome " +
                   std::to_string(static_cast<int>(game.outcome));
    }
    // The one player's tier may run ahead of the money until the retry key banks it.
    const double backing = std::max(watch.most_money[slot], now.money);
    if ((slot > 0 || now.money != watch.money[slot]) && now.goal_tier > tier_for(backing))
        return at + ": goal tier " + std::to_string(now.goal_tier) + " with at most " +
               yen(backing) + " yen";
    return {};
}

// Several players' money moves only all at once, by one result cell.
std::string check_group_round(InvariantWatch& watch, const Slot (&now)[9]) {
    // Run after check_slot has passed for every slot. `moved` tells a settled round from a look at
    // which no player's money changed.
    bool moved = false;
    bool all_hundred = true;
    for (int k = 1; k <= MAX_PLAYERS; ++k) {
        if (!now[k].in_game) continue;
        if (!watch.in_game[k]) return {}; // the game has only just begun
        moved = moved || now[k].money != watch.money[k];
        all_hundred = all_hundred && now[k].money == BASE_STAKE;
    }
    if (!moved) return {};
    ++watch.rounds_settled;
    // Everyone at BASE_STAKE is taken for the black hole, which no result cell has to explain.
    if (all_hundred) {
        ++watch.black_holes;
        return {};
    }
    // The result is not read from the game but searched for: one cell must account for every
    // player at once. With bets on 5 and 6, result 5 has to fit the first at distance 0 and the
    // second at ring_distance(6, 5). A player without money must stay unchanged.
    for (int result = 1; result <= 36; ++result) {
        bool fits = true;
        for (int k = 1; fits && k <= MAX_PLAYERS; ++k) {
            if (!now[k].in_game) continue;
            const double before = watch.money[k];
            const double expected =
                before <= 0 ? before
                            : before + stakes_gained_at(ring_distance(now[k].bet_number, result)) *
                                           now[k].stake;
            fits = same_sum(now[k].money, expected, before + payout_at(0).factor * now[k].stake);
        }
        if (fits) return {};
    }
    std::string moves = "no result cell explains the round:";
    for (int k = 1; k <= MAX_PLAYERS; ++k)
        if (now[k].in_game)
            moves += " P" + std::to_string(k) + " " + yen(watch.money[k]) + "->" +
                     yen(now[k].money) + " (" + yen(now[k].stake) + " on " +
                     std::to_string(now[k].bet_number) + ")";
    return moves;
}

std::string check_screen() {
    if (cursor_column() < 1 || cursor_column() > SCREEN_COLUMNS || cursor_row() < 1 ||
        cursor_row() > SCREEN_ROWS)
        return "cursor outside the screen";
    // Straight over the cells: this runs at every key the game looks for.
    const Console& k = console();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        const Cell* cells = k.cells[row];
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell& cell = cells[column];
            if (cell.part == CELL_SINGLE && cell.code <= 0xFF) continue;
            // In the last column this is the cell itself, which avoids reading past the row; the
            // column test below then reports the fault.
            const Cell& right = cells[column + 1 < SCREEN_COLUMNS ? column + 1 : column];
            const char* fault = nullptr;
            // A right half met here has no left half before it, as a sound pair is stepped over
            // whole.
            if (cell.part == CELL_RIGHT)
                fault = "a lone right half";
            else if (cell.part == CELL_SINGLE)
                fault = "a one-cell character with two bytes";
            else if (column + 1 == SCREEN_COLUMNS || right.part != CELL_RIGHT ||
                     right.code != cell.code)
                fault = "half a character";
            else if (!sjis_is_lead(static_cast<unsigned char>(cell.code >> 8)) ||
                     !sjis_is_trail(static_cast<unsigned char>(cell.code & 0xFF)))
                fault = "a two-cell character that is no Shift-JIS pair";
            if (fault)
                return fault +
                       (" at " + std::to_string(column + 1) + "," + std::to_string(row + 1));
            // Together with the loop's own step this passes both halves of the pair.
            ++column;
        }
    }
    return {};
}

} // namespace

std::string check_invariants(InvariantWatch& watch) {
    ++watch.checks;
    std::string fault = check_screen();
    if (!fault.empty()) return fault;
    Slot now[9];
    // All slots are read before any is judged, because check_group_round needs them side by side.
    for (int slot = 0; slot <= MAX_PLAYERS; ++slot) now[slot] = slot_now(slot);
    for (int slot = 0; fault.empty() && slot <= MAX_PLAYERS; ++slot)
        fault = check_slot(watch, slot, now[slot]);
    if (fault.empty() && watch.seen && game.player_count >= 2)
        fault = check_group_round(watch, now);
    // Leaves before the snapshot is touched, so a faulty state does not become the next baseline.
    if (!fault.empty()) return fault;

    for (int slot = 0; slot <= MAX_PLAYERS; ++slot) {
        // Joining or leaving the game is no change of money or tier, so the counters need the slot
        // in play at both looks.
        if (watch.seen && watch.in_game[slot] && now[slot].in_game) {
            const bool moved = now[slot].money != watch.money[slot];
            watch.money_changes += moved;
            // Solo rounds are counted here; check_group_round has already counted those of several
            // players.
            if (slot == 0 && moved) {
                ++watch.rounds_settled;
                watch.black_holes += game.outcome == Outcome::black_hole;
            }
            // Not negative, since check_slot has refused a tier that fell.
            watch.goals_awarded += now[slot].goal_tier - watch.goal_tier[slot];
        }
        watch.money[slot] = now[slot].money;
        watch.most_money[slot] = std::max(watch.most_money[slot], now[slot].money);
        watch.stake[slot] = now[slot].stake;
        watch.bet_number[slot] = now[slot].bet_number;
        watch.goal_tier[slot] = now[slot].goal_tier;
        watch.in_game[slot] = now[slot].in_game;
    }
    watch.seen = true;
    return {};
}
