// Stands in until bet entry is written: every bet is 100 yen on 1.
#include "game/bet.h"

void enter_bet() {}
void confirm_quit(bool) {}
