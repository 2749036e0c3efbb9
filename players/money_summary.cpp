// Stands in until the money summary is written.
#include "players/money_summary.h"

void show_money_summary() {}
