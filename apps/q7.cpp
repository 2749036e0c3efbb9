// q7: the game in the terminal it is started from.
//
//   q7 [OPTIONS] [--] [GAME ARGUMENTS...]     (q7 --help lists the options)
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/q7_options.h"
#include "game/start.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/pc.h"
#include "platform/sjis.h"

namespace {

constexpr int STATUS_CANNOT_START = 2;

} // namespace

int main(int argc, char** argv) {
    Q7Options options;
    std::string error;
    if (!read_q7_options(argc, argv, options, error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
    }
    if (options.help || options.version) {
        std::string text = options.help ? q7_options_help() : q7_version_text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : STATUS_CANNOT_START;
    }
    if (options.window) {
        std::fputs("q7: this build has no window; play in a terminal\n", stderr);
        return STATUS_CANNOT_START;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("q7: needs a terminal on standard input and output\n", stderr);
        return STATUS_CANNOT_START;
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : options.game_arguments)
        arguments.push_back(utf8_to_sjis(argument));

    pc_reset();
    TerminalHost terminal;
    if (!terminal.open(error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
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

    // The usage text stays on the normal screen, above the shell's prompt, in its colours.
    std::string last_screen = render_final_text(console(), terminal.colour_mode());
    std::fwrite(last_screen.data(), 1, last_screen.size(), stdout);
    std::fflush(stdout);
    return status;
}
