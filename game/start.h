// The program's start and its one normal way out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Program entry, with the arguments after the program's name, in Shift-JIS. Never returns
// normally: it ends through `shutdown` or the usage text (both end the PC with `end_program`).
void program_start(const std::vector<std::string>& arguments);

// Every end of a game: cursor and function-key line shown, goodbye tune, keys restored, screen
// cleared, exit status 1.
[[noreturn]] void shutdown();

// An argument read as a decimal number the way the PC's C library reads one: leading blanks,
// an optional sign, then digits up to the first other character; no digits reads as 0.
long read_decimal(std::string_view text);
// A name cut to at most `limit` bytes of whole Shift-JIS characters: a two-byte character
// the cut would split is left out.
std::string cut_name(std::string_view name, int limit);
