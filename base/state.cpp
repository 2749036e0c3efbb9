/*
 * Defines the one game record that turn_view and player() read.
 */
#include "base/state.h"

GameState game{};
