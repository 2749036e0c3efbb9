// The PC's keyboard: 31 programmable keys and one queue of bytes the game reads one at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

constexpr int KEY_NUMBER_COUNT = 31;
// A definition is at most 16 bytes for keys 1-20 and 6 for keys 21-31, plus the terminator.
constexpr int KEY_DEFINITION_BYTES = 18;
// A function key's definition may begin with this byte and a five-byte label.
constexpr unsigned char KEY_LABEL_MARK = 0xFE;
constexpr int KEY_LABEL_BYTES = 5;

// Programmable key numbers, as the PC numbers them.
enum PcKey {
    PC_KEY_F1 = 1,        // F1..F10 are 1..10
    PC_KEY_SHIFT_F1 = 11, // SHIFT+F1..F10 are 11..20
    PC_KEY_ROLL_UP = 21,
    PC_KEY_ROLL_DOWN = 22,
    PC_KEY_INS = 23,
    PC_KEY_DEL = 24,
    PC_KEY_UP = 25,
    PC_KEY_LEFT = 26,
    PC_KEY_RIGHT = 27,
    PC_KEY_DOWN = 28,
    PC_KEY_HOME_CLR = 29,
    PC_KEY_HELP = 30,
    PC_KEY_SHIFT_HOME_CLR = 31,
};

// Waits for one key and returns its code, without echo.
int read_key();
// Takes a waiting key, or returns -1 at once.
int poll_key();

// Read or replace what a programmable key (1..31) sends. `buffer` holds
// KEY_DEFINITION_BYTES bytes; definitions longer than the key allows are cut.
void get_key_definition(int key_number, char* buffer);
void set_key_definition(int key_number, const char* definition);

// For hosts: a programmable key pressed delivers the bytes of its definition in force (after
// the label of a function key); any other key delivers its bytes as they are.
void keyboard_press_pc_key(int key_number);
void keyboard_type(std::string_view bytes);
// The bytes a programmable key sends now.
std::string_view keyboard_key_sends(int key_number);

struct Keyboard {
    char definitions[KEY_NUMBER_COUNT + 1][KEY_DEFINITION_BYTES] = {};
    std::deque<unsigned char> queue;
    // Logical time at which the game last took a key: scripted keys are timed from it.
    std::int64_t last_taken_ms = 0;
};
// The PC's one keyboard.
extern Keyboard the_keyboard;
inline Keyboard& keyboard() {
    return the_keyboard;
}
