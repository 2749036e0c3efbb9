// q7: the game in the terminal it is started from.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/start.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/pc.h"
#include "platform/sjis.h"

int main(int argc, char** argv) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("q7: needs a terminal on standard input and output\n", stderr);
        return 2;
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_sjis(argv[i]));

    pc_reset();
    TerminalHost terminal;
    std::string error;
    if (!terminal.open(error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return 2;
    }
    set_host(&terminal);
    int status = 0;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (...) {
        terminal.close();
        throw;
    }
    terminal.close();
    set_host(nullptr);

    // The usage text stays on the normal screen, above the shell's prompt.
    std::string last_screen = render_final_text(console());
    std::fwrite(last_screen.data(), 1, last_screen.size(), stdout);
    std::fflush(stdout);
    return status;
}
