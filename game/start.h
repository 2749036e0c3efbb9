// The program's start and its one normal way out.
#pragma once

#include <string>
#include <vector>

// Program entry, with the arguments after the program's name, in Shift-JIS. Never returns
// normally: it ends through `shutdown` or the usage text (both end the PC with `end_program`).
void program_start(const std::vector<std::string>& arguments);

// Every end of a game: cursor and function-key line shown, goodbye tune, keys restored, screen
// cleared, exit status 1.
[[noreturn]] void shutdown();
