// The key codes the game reacts to, and the programmable-key definitions it installs.
#pragma once

#include "platform/keyboard.h"

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_HELP = 41;
constexpr int KEY_PERIOD = 46;
constexpr int KEY_FUNCTION_CODE = 127;

// What the programmable keys 1..31 send while the game runs, entry 0 for key 1: the
// function keys one inert code under their labels, the paging and editing keys "!", the
// cursor keys the console's own moves, HELP the panic key ")".
extern const char GAME_KEY_DEFINITIONS[KEY_NUMBER_COUNT][KEY_DEFINITION_BYTES];

// Reads the definitions in force into the save area.
void save_key_definitions();
// Writes the game's own definitions.
void install_key_definitions();
// Writes back the definitions saved at start.
void restore_key_definitions();
