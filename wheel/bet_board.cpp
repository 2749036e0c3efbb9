// Stands in until the bet board is written.
#include "wheel/bet_board.h"

void show_bet(int) {}
