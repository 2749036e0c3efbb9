// Proof files: the date, the amount and an encoded time stamp of a goal reached.
#pragma once

void award_solo_goal(int tier, double working_amount, double stake, const char* name);
void award_player_goal(int tier, double money, const char* name);
