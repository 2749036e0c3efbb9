// The console's cell operations that both of its routes write through (not for the game: it
// writes through the routes in console.h).
#pragma once

#include <cstdint>

// Blanks an inclusive span in reading order, from (from_column, from_row) to (to_column,
// to_row); a two-byte character cut by either end goes blank whole.
void console_erase(int from_column, int from_row, int to_column, int to_row);
// Down one row, scrolling at the bottom.
void console_line_feed();
// One character at the cursor, which moves on; a two-byte one never splits across rows.
void console_put_char(std::uint16_t code, bool wide, int colour, bool reverse);
