// Proof files: the date, the amount and an encoded time stamp of a goal reached.
#pragma once

void award_solo_goal(int tier, double working_amount, double stake, const char* name);
// `number`: the player 1..8 whose goal it is; the proof file is named for them.
void award_player_goal(int tier, int number, double money, const char* name);
