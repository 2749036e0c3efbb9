// The money goals: 8,000,000, 8,000,000,000 and 8,000,000,000,000 yen, reached in order, each
// once per player in a run, never taken back when the money falls.
#include "goals/goals.h"

#include <cstdlib>

#include "base/state.h"
#include "goals/proof.h"

namespace {

constexpr double GOAL_MILLION = 8000000;
// The two greater goals are kept as text and read at every check; every one of them is a
// whole number a double holds exactly.
constexpr const char* GOAL_BILLION_TEXT = "8000000000";
constexpr const char* GOAL_TRILLION_TEXT = "8000000000000";

struct Thresholds {
    double tier[GOAL_TOP_TIER + 1]; // index 1..3
};

Thresholds read_thresholds() {
    Thresholds t{};
    t.tier[1] = GOAL_MILLION;
    t.tier[2] = std::strtod(GOAL_BILLION_TEXT, nullptr);
    t.tier[3] = std::strtod(GOAL_TRILLION_TEXT, nullptr);
    return t;
}

// The tier a player at `tier` reaches with `money`, or 0. Only the next goal counts: money
// grows at most tenfold in a round, so no round passes two of them.
int next_tier_reached(const Thresholds& t, int tier, double money) {
    if (tier >= GOAL_TOP_TIER) return 0;
    return money >= t.tier[tier + 1] ? tier + 1 : 0;
}

} // namespace

double goal_threshold(int tier) {
    if (tier < 1 || tier > GOAL_TOP_TIER) return 0;
    return read_thresholds().tier[tier];
}

void check_solo_goals(double working_amount, double stake, const char* name) {
    const Thresholds t = read_thresholds();
    const int reached = next_tier_reached(t, game.solo.goal_tier, working_amount - stake);
    if (!reached) return;
    award_solo_goal(reached, working_amount, stake, name);
    game.solo.goal_tier = static_cast<std::int16_t>(reached);
}

void check_player_goals() {
    const Thresholds t = read_thresholds();
    // Every slot, in order; a slot outside the game holds 0 yen and never qualifies. Each
    // award runs to its end before the next slot is tested.
    for (int k = 1; k <= MAX_PLAYERS; ++k) {
        Player& p = player(k);
        const int reached = next_tier_reached(t, p.goal_tier, p.money);
        if (!reached) continue;
        p.goal_tier = static_cast<std::int16_t>(reached);
        game.current_player = static_cast<std::int16_t>(k);
        award_player_goal(reached, k, p.money, p.name);
    }
}
