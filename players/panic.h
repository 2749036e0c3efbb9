// The panic screen: a page of unrelated prose over the game until HELP comes again.
#pragma once

// The page: Shift-JIS, lines separated by CR LF, filling the 25 rows without scrolling.
extern const char* const PANIC_PAGE;

void show_panic_screen();
