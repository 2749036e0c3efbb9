// The panic screen: a page of unrelated prose over the game until HELP comes again.
#pragma once

void show_panic_screen();
