// The three money goals, each awarded once per player and in order.
#pragma once

constexpr int GOAL_TOP_TIER = 3;

// One player: tests working amount - stake. `name` is nullptr for an anonymous player.
void check_solo_goals(double working_amount, double stake, const char* name);
// Several players: tests every slot in order and awards each goal reached.
void check_player_goals();

// The money that reaches `tier` (1..3); the two higher ones are read from their texts anew
// at every call.
double goal_threshold(int tier);
