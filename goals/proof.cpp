// Awarding a goal: the proof file first, then the celebration and the congratulation.
#include "goals/proof.h"

#include "base/sounds.h"
#include "base/state.h"
#include "goals/goals.h"
#include "goals/proof_file.h"
#include "goals/proof_format.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "wheel/celebrate.h"

namespace {

using Tune = void (*)();
constexpr Tune REWARD_TUNES[3] = {sound_reward_1, sound_reward_2, sound_reward_3};

ProofMoment read_moment() {
    ProofMoment m{};
    read_date(m.year, m.month, m.day);
    read_time(m.hour, m.minute, m.second);
    return m;
}

} // namespace

void award_solo_goal(int tier, double working_amount, double stake, const char* name) {
    if (tier < 1 || tier > GOAL_TOP_TIER) return;
    const ProofTier& t = PROOF_TIERS[tier - 1];
    const ProofMoment m = read_moment();
    const std::string stamp = proof_stamp(tier, m, nullptr);

    std::string text = proof_date_line(m);
    if (game.player_count == 1 && name) text += format_text(PROOF_SOLO_NAME, {name});
    text += format_text(t.solo_achievement, {working_amount - stake});
    // The letters are drawn whether or not the file can be made, so the game's random stream
    // and the confetti after it are the same either way.
    text += encode_stamp_line(stamp);
    const bool made = write_proof_file(t.solo_file, text);

    celebrate_confetti(t.glyph);
    REWARD_TUNES[tier - 1]();
    move_cursor(1, 24);
    print_stream("%s", made ? t.solo_congratulation : t.solo_failure);
}

void award_player_goal(int tier, int number, double money, const char* name) {
    if (tier < 1 || tier > GOAL_TOP_TIER) return;
    const ProofTier& t = PROOF_TIERS[tier - 1];
    const ProofMoment m = read_moment();
    const std::string stamp = proof_stamp(tier, m, name);

    std::string text = proof_date_line(m);
    text += format_text(t.player_achievement, {name, money});
    text += encode_stamp_line(stamp);
    const std::string file = format_text(t.player_file, {number});
    const bool made = write_proof_file(file.c_str(), text);

    move_cursor(1, 2);
    celebrate_rows();
    print_stream(made ? t.player_congratulation : t.player_failure, name);
}
