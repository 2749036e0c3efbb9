// The key to the PC's screen: what the legend, the goal ladder, the money column and the bet
// board say, read off the screen as it stands, each text beside its form (English).
//
// Those texts are drawn straight into the cells, so no utterance carries them; the key reads
// rows 3 to 20 in three stretches (columns 1 to 20, the ring's 21 to 60, 61 to 80), the
// drawing in them (lines, the ring's cells, the ball, arrows) standing as blanks, and keeps
// the texts in Japanese: the ladder, the money column, one player's bet inside the ring, the
// legend, the bet board. The prompts below the ring are not the key's: the subtitles carry
// them.
#pragma once

#include <string>
#include <vector>

#include "hosts/catalogue/catalogue.h"
#include "platform/console.h"

struct KeyLine {
    int column, row;    // where the text starts on the PC's screen
    std::string shown;  // as the screen shows it, UTF-8
    std::string formed; // in the form
    bool complete;      // whether the catalogue had all of it
};

std::vector<KeyLine> screen_key(const Console& screen, const TextForm& form);

// The host key that shows the key and hides it again, in the terminal and the window: a key
// the PC never had, so the game never hears it.
constexpr const char* SCREEN_KEY_NAME = "F12";

// The key as a page of the PC's own size, for a host to show in place of the screen while
// the player asks for it: a heading, then each text as the screen shows it (column 2) beside
// its form (column 24), the left column's texts first; what does not fit is left out.
void key_page(const Console& screen, const TextForm& form, Console& page);

// Writes UTF-8 text into `page`'s cells from (column, row) in `colour`, as the PC shows it:
// a full-width character in two cells; cut at the row's end. Control characters are left out.
void put_text(Console& page, int column, int row, std::string_view utf8, int colour);
