// The key codes the game reacts to, and the programmable-key definitions it installs.
#pragma once

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_HELP = 41;
constexpr int KEY_PERIOD = 46;
constexpr int KEY_FUNCTION_CODE = 127;

// Reads the definitions in force into the save area.
void save_key_definitions();
// Writes the game's own definitions.
void install_key_definitions();
// Writes back the definitions saved at start.
void restore_key_definitions();
