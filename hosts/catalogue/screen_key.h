// The key to the PC's screen: what the legend, the goal ladder, the money column and the bet
// board say, read off the screen as it stands, each text beside its form (English).
//
// Those texts are drawn straight into the cells, so no utterance carries them; the key reads
// the columns beside the ring (1 to 20 and 61 to 80 of rows 3 to 20), each row's stretch
// there as one text, line drawing left out, and keeps the ones in Japanese. The ring's own
// cells and the prompts below it are not the key's: the subtitles carry the prompts.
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

// The key as lines of text for a host that shows it as text: "SHOWN  =  FORMED", the left
// column's texts first, then the right's; no more than `width` columns each (a full-width
// character takes two), cut at the end.
std::vector<std::string> screen_key_lines(const Console& screen, const TextForm& form, int width);
