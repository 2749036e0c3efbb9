// Stands in until the goals are written: nobody reaches one.
#include "goals/goals.h"

void check_solo_goals(double, double, const char*) {}
void check_player_goals() {}
