// Stands in until the spin is written: the ball always stops on 1.
#include "wheel/spin.h"

int spin() {
    return 1;
}
void announce_number(int) {}
