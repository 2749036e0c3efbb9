// Stands in until the one-player round is written.
#include "game/solo.h"

#include "game/start.h"

void play_solo() {
    shutdown();
}
