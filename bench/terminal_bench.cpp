// What the terminal host costs: bytes to the terminal per ball move and per full redraw; on a
// real pseudo-terminal the time between ball moves, the title's wall time and a whole scripted
// round's real length against its virtual one, each beside bare loops of the same waits run at
// the same moment (the machine's own share of lateness); CPU while the ball runs and while the
// game waits for a key.
//
//   terminal-bench [MOVES] [RUNS]
//
// The ring is drawn by the game's own pieces (the cells, the ball, the number window and the
// legend).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/help_and_version.h"
#include "bench/bench_ring.h"
#include "bench/terminal_timing.h"
#include "hosts/headless/headless.h"
#include "hosts/terminal/renderer.h"
#include "platform/pc.h"
#include "platform/sjis_literal.h"

namespace {

void frame_bytes(int moves) {
    HeadlessHost headless(0);
    run_headless(headless, [] {});
    set_host(&headless);
    struct Setting {
        ColourMode mode;
        AmbiguousWidth ambiguous;
        const char* name;
    };
    constexpr Setting SETTINGS[] = {
        {COLOURS_256, AMBIGUOUS_UNKNOWN, "256-colour"},
        {COLOURS_16, AMBIGUOUS_UNKNOWN, "16-colour"},
        {COLOURS_256, AMBIGUOUS_NARROW, "256-colour, lines known one cell wide"},
    };
    for (const Setting& setting : SETTINGS) {
        const char* name = setting.name;
        ShownScreen shown;
        shown.mode = setting.mode;
        shown.ambiguous = setting.ambiguous;
        std::string out;
        draw_ring_screen();
        render_frame(shown, console(), {}, out);
        std::printf("full redraw, ring screen (%s): %zu bytes\n", name, out.size());
        std::size_t total = 0;
        std::size_t most = 0;
        for (int move = 0; move < moves; ++move) {
            move_ball(move % 37);
            render_frame(shown, console(), {}, out);
            total += out.size();
            most = std::max(most, out.size());
        }
        std::printf("ball running free (%s): %.1f bytes per move on average, %zu at most, over %d "
                    "moves\n",
                    name, static_cast<double>(total) / moves, most, moves);
    }
    // The worst a screen can be: every cell a two-cell glyph, colours changing all the time.
    ShownScreen shown;
    std::string out;
    clear_window();
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column < SCREEN_COLUMNS; column += 2)
            put(column, row, 1 + (column / 2 + row) % 7, (column / 2) % 2 ? "漢"_sj : "○"_sj);
    render_frame(shown, console(), {}, out);
    std::printf("full redraw, every cell a two-cell glyph in changing colours: %zu bytes\n",
                out.size());
    set_host(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(argc, argv, "terminal-bench",
                                 "usage: terminal-bench [MOVES] [RUNS]\n"
                                 "What the terminal host costs: bytes per ball move and per "
                                 "redraw, and its timing on a\n"
                                 "pseudo-terminal.\n",
                                 answered))
        return answered;
    int moves = argc > 1 ? std::atoi(argv[1]) : 370;
    if (moves < 1) moves = 370;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (runs < 1) runs = 5;
    frame_bytes(moves);
    terminal_timing(moves, runs);
    return 0;
}
