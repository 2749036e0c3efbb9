/*
 * Holds the current host, aborts without one, and ends programs by throwing.
 */
#include "platform/host.h"

#include <cstdlib>

Host* current_host = nullptr;

void set_host(Host* host) {
    current_host = host;
}

[[noreturn]] void no_host() {
    std::abort();
}

[[noreturn]] void end_program(int status) {
    throw ProgramEnd{status};
}
