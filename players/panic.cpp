// Stands in until the panic screen is written.
#include "players/panic.h"

void show_panic_screen() {}
