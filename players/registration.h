// Registration of the players' names at the first round of a game with several players.
#pragma once

void register_players();
// True when the last character of the text is a two-byte one.
bool ends_with_double_byte(const char* text);
