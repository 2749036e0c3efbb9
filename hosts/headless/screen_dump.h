// The PC's screen as text, for reading it in logs, q7-sim's output and tests.
#pragma once

#include <string>

// One row as UTF-8, 80 columns wide, a two-byte character one character over two columns.
std::string screen_row_text(int row);
// One row of colour letters: K B G C R M Y W, lower case when reversed.
std::string screen_row_colours(int row);
