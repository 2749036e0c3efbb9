#include "platform/host.h"

#include <cstdlib>

namespace {

Host* current_host = nullptr;

} // namespace

void set_host(Host* host) {
    current_host = host;
}

Host& host() {
    if (!current_host) std::abort(); // nothing runs the PC without a host under it
    return *current_host;
}

[[noreturn]] void end_program(int status) {
    throw ProgramEnd{status};
}
