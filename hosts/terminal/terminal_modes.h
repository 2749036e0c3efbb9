// What the terminal host asks a terminal at the start and what it gives back at the end: the
// modes the game changes, as they were found, and how many colours the terminal takes.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

#include "hosts/terminal/shown_screen.h"

// The modes the game changes, and how each is left when the terminal does not tell how it was
// found: autowrap on, the cursor shown, pastes unbracketed, the normal screen.
struct FoundMode {
    int mode;
    bool set_by_default;
};
inline constexpr FoundMode FOUND_MODES[] = {{7, true}, {25, true}, {2004, false}, {1049, false}};
inline constexpr std::size_t FOUND_MODE_COUNT = std::size(FOUND_MODES);
inline constexpr int SYNC_MODE = 2026;

// DECRQM for each of them and for synchronized output. Most terminals that do not know the
// question let it pass unseen; the answers come before the answer to the width question asked
// after it.
inline constexpr char MODE_QUESTIONS[] = "\x1b[?7$p\x1b[?25$p\x1b[?2004$p\x1b[?1049$p\x1b[?2026$p";

// Whether the terminal TERM names (nullptr: none) is asked the questions: not those known to
// answer none of them, which log each one as an error (st) or show it (the Linux console).
bool asks_mode_questions(const char* term);

// What gives the terminal back: the colours, then the modes the game set as they were found
// (`found`: the DECRPM states, 0 where the terminal did not say), the keypad as the terminfo
// entry puts it back (`keypad_off`: rmkx), the game's screen erased with the cursor on the
// bottom row, the screen last.
std::string leave_sequence(const int (&found)[FOUND_MODE_COUNT], const std::string& keypad_off);

// How many colours a terminal takes, by its TERM (nullptr: none set) and whether it runs
// inside tmux.
ColourMode colour_mode_for(const char* term, bool in_tmux);
