// Command lines no player would type: escape sequences, control bytes and broken UTF-8 in
// names, names of 100 KB, hundreds of arguments. The game runs on or shows its usage; every
// invariant holds at every key; every cell shows a character, a control picture or the
// replacement glyph. The same through q7-sim, whose output stays whole UTF-8 screens.
#include "tests/bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/state.h"
#include "fuzz/invariants.h"
#include "game/start.h"

extern char** environ;

namespace {

// Bets 100 yen on 5 for every player, spins, then asks for the next round.
constexpr const char* ROUND = "key 5\nkey ENTER\nkey ENTER\n"
                              "key 6\nkey ENTER\nkey ENTER\n"
                              "key 7\nkey ENTER\nkey ENTER\n"
                              "key SPACE\nwait 300\nkey SPACE\nwait 12000\nkey ENTER\n";

std::string ESCAPES = "\x1b[2J\x1b[31mX\x1b]0;title\x07\x1b[?1049h\x1b[16m";
std::string controls() {
    std::string text;
    for (int c = 1; c < 0x20; ++c) text += static_cast<char>(c);
    return text + "\x7f";
}
// Lone continuation bytes, an overlong form, a surrogate, bytes never in UTF-8, a cut form.
std::string BROKEN_UTF8 = "\x80\xbf\xc0\x80\xed\xa0\x80\xfe\xff"
                          "abc\xe3\x81";
std::string long_text(const std::string& unit, std::size_t bytes) {
    std::string text;
    while (text.size() + unit.size() <= bytes) text += unit;
    return text;
}

// What a cell shows is something a terminal draws as a character of its own.
std::string undrawable_cell() {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            char32_t glyph = cell_glyph(cell_at(column, row));
            if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0) ||
                (glyph >= 0xD800 && glyph < 0xE000) || glyph > 0x10FFFF)
                return std::to_string(column) + "," + std::to_string(row);
        }
    return {};
}

struct Outcome {
    int status;
    std::string fault;
};

// The game from its start with `arguments` as the command line gives them (UTF-8, turned into
// Shift-JIS as the programs do), the invariants checked at every key the game asks for.
Outcome play(const std::vector<std::string>& arguments, const char* keys) {
    game = GameState{};
    Bench bench;
    bench.script(keys);
    InvariantWatch watch;
    std::string fault;
    bench.host.on_key_request = [&] {
        if (fault.empty()) fault = check_invariants(watch);
        if (fault.empty() && !undrawable_cell().empty())
            fault = "a cell no terminal draws at " + undrawable_cell();
    };
    std::vector<std::string> sjis;
    for (const std::string& a : arguments) sjis.push_back(utf8_to_sjis(a));
    int status = bench.run([&] { program_start(sjis); });
    if (fault.empty()) fault = check_invariants(watch);
    return {status, fault};
}

struct HostileLine {
    const char* what;
    std::vector<std::string> arguments;
    int players; // as the game reads the line: 1, 2..8, or 0 for the usage text
};

std::vector<HostileLine> hostile_lines() {
    std::vector<std::string> hundreds;
    for (int i = 0; i < 300; ++i) hundreds.push_back(std::string("P").append(std::to_string(i)));
    std::vector<std::string> eight_long(8, long_text("あ", 100000));
    return {
        {"escape sequences in a name", {ESCAPES}, 1},
        {"control bytes in a name", {controls()}, 1},
        {"broken UTF-8 in a name", {BROKEN_UTF8}, 1},
        {"a name of 100 KB", {long_text("A", 100000)}, 1},
        {"a name of 100 KB of full-width text", {long_text("あ", 100000)}, 1},
        {"a name of 100 KB of escape sequences", {long_text("\x1b[2J\x1b[H\x1b[5B", 100000)}, 1},
        {"three names of escapes, controls and broken UTF-8",
         {ESCAPES, controls(), BROKEN_UTF8},
         3},
        {"eight names of 100 KB each", eight_long, 8},
        {"an argument of 100 KB of digits", {long_text("9", 100000)}, 0},
        {"300 names", hundreds, 0},
        {"a count, then 300 names",
         [&] {
             auto line = hundreds;
             line.insert(line.begin(), "2");
             return line;
         }(),
         0},
        {"a usage question after escapes", {ESCAPES + "?"}, 0},
        {"an empty argument and a blank one", {"", " "}, 2},
    };
}

TEST(HostileArgs, NoCommandLineBreaksTheGame) {
    for (const HostileLine& line : hostile_lines()) {
        SCOPED_TRACE(line.what);
        Outcome outcome = play(line.arguments, ROUND);
        EXPECT_EQ(outcome.fault, "");
        if (line.players == 0) {
            EXPECT_EQ(outcome.status, 1); // the usage text, and the end
        } else {
            EXPECT_EQ(outcome.status, 3); // the keys ran out in the second round
            EXPECT_EQ(game.player_count < 2 ? 1 : game.player_count, line.players);
        }
        for (int n = 1; n <= game.player_count; ++n)
            EXPECT_LE(std::strlen(player(n).name), static_cast<std::size_t>(NAME_MAX_BYTES));
    }
}

// q7-sim with the line as its own arguments, byte for byte, and a round of keys.
struct SimRun {
    int status = -1;
    std::string output;
};
SimRun run_sim(const std::vector<std::string>& arguments) {
    const std::string folder = std::string(Q7_BINARY_DIR);
    const std::string script = folder + "/hostile_args.keys";
    const std::string output = folder + "/hostile_args.out";
    std::ofstream(script) << ROUND;
    std::vector<std::string> line = {folder + "/q7-sim", "--script", script, "--"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid;
    SimRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    run.output = text.str();
    std::remove(script.c_str());
    std::remove(output.c_str());
    return run;
}

// Whole UTF-8, no byte that a terminal would take as a control of its own but the line ends,
// and screens of 25 rows under their headers.
std::string malformed(const std::string& output) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < output.size();) {
        auto byte = static_cast<unsigned char>(output[i]);
        if (byte == '\n') {
            ++lines;
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) return "a control byte at " + std::to_string(i);
        int length = byte < 0x80                   ? 1
                     : byte >= 0xC2 && byte < 0xE0 ? 2
                     : byte >= 0xE0 && byte < 0xF0 ? 3
                     : byte >= 0xF0 && byte < 0xF5 ? 4
                                                   : 0;
        if (!length || i + static_cast<std::size_t>(length) > output.size())
            return "broken UTF-8 at " + std::to_string(i);
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(output[i + static_cast<std::size_t>(k)]) & 0xC0) !=
                0x80)
                return "broken UTF-8 at " + std::to_string(i);
        i += static_cast<std::size_t>(length);
    }
    if (lines == 0 || lines % 26 != 0) return std::to_string(lines) + " lines, not whole screens";
    return {};
}

TEST(HostileArgs, QSimTakesEveryLineAndPrintsWholeScreens) {
    if (access((std::string(Q7_BINARY_DIR) + "/q7-sim").c_str(), X_OK) != 0)
        GTEST_SKIP() << "q7-sim is not built";
    for (const HostileLine& line : hostile_lines()) {
        SCOPED_TRACE(line.what);
        SimRun run = run_sim(line.arguments);
        EXPECT_EQ(run.status, line.players == 0 ? 1 : 3);
        EXPECT_EQ(malformed(run.output), "");
    }
}

} // namespace
