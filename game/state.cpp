/*
 * Gives the shared game record its single definition and storage.
 */
#include "game/state.h"

GameState game{};
