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
// Characters from `next` at the cursor, each a cell or two, until a byte below 0x20 or `end`:
// returns where it stopped. A lead byte without its trail takes a cell of its own, except one
// that ends the text when `keep_last_lead` (its trail may come in the next write).
const unsigned char* console_write_characters(const unsigned char* next, const unsigned char* end,
                                              int colour, bool reverse, bool keep_last_lead);
