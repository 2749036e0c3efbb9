// What the terminfo entry of the terminal says of its keys, read as curses programs read it:
// the bytes each key sends, and how to put the keypad in application mode (where those are the
// bytes it sends) and back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

struct TerminfoKeys {
    std::string keypad_on;  // smkx; empty where the entry names none
    std::string keypad_off; // rmkx
    std::vector<NamedKey> keys;
};

// A terminfo entry: the string of a capability by its name, nullptr where it has none.
using TerminfoEntry = std::function<const char*(const char* capability)>;

// From the entry for `term` (nullptr: none) in the terminfo database; false, and nothing in
// `found`, where there is no entry.
bool read_terminfo_keys(const char* term, TerminfoKeys& found);
// From an entry. Only plain escape sequences are taken from it, of a length a key or a mode
// can have.
TerminfoKeys terminfo_keys_from(const TerminfoEntry& entry);
