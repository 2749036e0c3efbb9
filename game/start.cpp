// Stands in until start-up is written: every game ends at once.
#include "game/start.h"

#include "platform/host.h"

void program_start(const std::vector<std::string>&) {
    shutdown();
}

void shutdown() {
    end_program(1);
}
