// The one-line banner and the usage text.
#pragma once

// The banner at the cursor (column 1, row 1); leaves the cursor at column 1, row 2, in white.
void print_banner();
// Shows how to call the program and ends it, leaving the text on the screen.
[[noreturn]] void show_usage_and_exit();

// The title as the banner and the usage heading show it, and the maker's notice after it.
extern const char* const BANNER_TITLE;
extern const char* const MAKERS_NOTICE;
extern const char* const USAGE_TEXT;
