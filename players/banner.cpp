// Stands in until the banner is written.
#include "players/banner.h"

#include "platform/console.h"
#include "platform/host.h"

void print_banner() {
    move_cursor(1, 2);
}

void show_usage_and_exit() {
    end_program(1);
}
