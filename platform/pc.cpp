/*
 * Brings the emulated machine to its power-on state: each shared state object is overwritten with
 * a fresh one, and the key table is then written through set_key_definition.
 */
#include "platform/pc.h"

#include "platform/speech.h"

namespace {

// What the machine's keys send before any program changes them: the function keys send the
// console's ESC codes under their labels, the editing keys their control codes.
struct DefaultKey {
    int number;
    // Keys 1 to 20 start with the mark byte and five label characters, so key 1 sends only ESC S.
    const char* definition;
};
// Literals are split where a hex digit would extend the escape: "\x1b" "E" is two bytes, but
// "\x1bE" would be one oversized escape.
constexpr DefaultKey DEFAULT_KEYS[] = {
    {1, "\xfe"
        " C1  \x1bS"},
    {2, "\xfe"
        " CU  \x1bT"},
    {3, "\xfe"
        " CA  \x1bU"},
    {4, "\xfe"
        " S1  \x1bV"},
    {5, "\xfe"
        " SU  \x1bW"},
    {6, "\xfe"
        " VOID\x1b"
        "E"},
    {7, "\xfe"
        " NWL \x1bJ"},
    {8, "\xfe"
        " INS \x1bP"},
    {9, "\xfe"
        " REP \x1bQ"},
    {10, "\xfe"
         " ^Z  \x1bZ"},
    {11, "\xfe"
         " dir dir\r"},
    {12, "\xfe"
         "copy copy "},
    {13, "\xfe"
         " del del "},
    {14, "\xfe"
         " ren ren "},
    {15, "\xfe"
         "type type "},
    {16, "\xfe"
         " cls cls\r"},
    {17, "\xfe"
         " ver ver\r"},
    {18, "\xfe"
         " mem mem\r"},
    {19, "\xfe"
         "date date\r"},
    {20, "\xfe"
         "exit exit\r"},
    {21, "\x1b\x56"},
    {22, "\x1b\x57"},
    {23, "\x1b\x50"},
    {24, "\x7f"},
    {25, "\x0b"},
    {26, "\x08"},
    {27, "\x0c"},
    {28, "\x0a"},
    {29, "\x1a"},
    {30, "\x1b\x48"},
    {31, "\x1e"},
};

} // namespace

void pc_reset() {
    console() = Console{};
    keyboard() = Keyboard{};
    // Must come after the fresh Keyboard, which blanks every definition.
    for (const DefaultKey& key : DEFAULT_KEYS) set_key_definition(key.number, key.definition);
    beeper() = Beeper{};
    clock_state() = Clock{};
    random_state() = RandomState{};
    // Drops the unfinished utterance but keeps the subscribed listeners.
    speech_reset();
}
