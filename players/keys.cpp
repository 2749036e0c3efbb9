// The programmable keys: the machine's definitions are kept aside for the whole run and
// written back at every end, so that the player's keys are as they were before the game.
#include "players/keys.h"

constexpr char GAME_KEY_DEFINITIONS[KEY_NUMBER_COUNT][KEY_DEFINITION_BYTES] = {
    // F1..F10: a label for the function-key line, then the one code the game ignores.
    "\xfe F01 \x7f", "\xfe F02 \x7f", "\xfe F03 \x7f", "\xfe F04 \x7f", "\xfe F05 \x7f",
    "\xfe F06 \x7f", "\xfe F07 \x7f", "\xfe F08 \x7f", "\xfe F09 \x7f", "\xfe F10 \x7f",
    // SHIFT+F1..F10.
    "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f",
    "!",    // ROLL UP
    "!",    // ROLL DOWN
    "!",    // INS
    "!",    // DEL
    "\x0b", // cursor up
    "\x08", // cursor left: erases like BS
    "\x0c", // cursor right
    "\x0a", // cursor down
    "\x1a", // HOME/CLR
    ")",    // HELP: the panic key
    "\x1e", // SHIFT + HOME/CLR
};

namespace {

char saved_definitions[KEY_NUMBER_COUNT][KEY_DEFINITION_BYTES];

// Installing and restoring differ only in the table they write.
void write_key_definitions(const char (&table)[KEY_NUMBER_COUNT][KEY_DEFINITION_BYTES]) {
    for (int number = 1; number <= KEY_NUMBER_COUNT; ++number)
        set_key_definition(number, table[number - 1]);
}

} // namespace

void save_key_definitions() {
    for (int number = 1; number <= KEY_NUMBER_COUNT; ++number)
        get_key_definition(number, saved_definitions[number - 1]);
}

void install_key_definitions() {
    write_key_definitions(GAME_KEY_DEFINITIONS);
}

void restore_key_definitions() {
    write_key_definitions(saved_definitions);
}
