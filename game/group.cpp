// Stands in until the several-player round is written.
#include "game/group.h"

#include "game/start.h"

void play_group() {
    shutdown();
}
