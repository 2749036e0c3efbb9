// What the terminal host costs: bytes to the terminal per ball move and per full redraw, the
// time between ball moves and the title's wall time on a real pseudo-terminal, CPU while the
// ball runs and while the game waits for a key.
//
//   terminal-bench [MOVES]
//
// The ring is drawn by the game's own pieces (the cells, the ball, the number window and the
// legend).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/pc.h"
#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"
#include "wheel/title.h"

namespace {

void put(int column, int row, int colour, const char* text) {
    set_text_color(colour);
    move_cursor(column, row);
    print_direct(text);
    set_text_color(COLOUR_WHITE);
}

// The ring as a round shows it before the start: the ring, the legend and the bottom lines.
void draw_ring_screen() {
    draw_ring();
    draw_legend();
    move_cursor(1, 24);
    print_direct("  持ち金 1000円  1に 100円賭けてスタート"_sj);
    move_cursor(1, 25);
    set_text_color(COLOUR_YELLOW);
    print_direct("  （スペースキーで スタート ＆ ストップ）"_sj);
    set_text_color(COLOUR_WHITE);
    console().cursor_visible = false;
}

// One move of the ball as the spin makes it: the cell before gets its glyph back, the ball goes
// on the cell, the window shows its label.
void move_ball(int cell) {
    draw_cell((cell + 36) % 37);
    draw_ball(cell);
    show_cell_label(cell);
}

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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// On a pseudo-terminal of 80x25 whose other end is read all the time, as a terminal would.
void timing(int moves) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::printf("timing: no pseudo-terminal\n");
        return;
    }
    int slave = open(ptsname(master), O_RDWR);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(slave, TIOCSWINSZ, &size);
    int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);

    std::atomic<bool> done{false};
    std::atomic<long> received{0};
    std::thread terminal([&] {
        char buffer[4096];
        while (!done) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) received += n;
        }
    });

    pc_reset();
    TerminalHost host;
    std::string error;
    std::vector<std::string> report;
    if (!host.open(error)) {
        report.push_back("timing: " + error);
    } else {
        set_host(&host);
        draw_ring_screen();

        // The ball running free: a tick of 10 ms, then 12 ms, a look at the keyboard.
        std::vector<double> gaps;
        auto last = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds();
        auto run_start = last;
        for (int move = 0; move < moves; ++move) {
            move_ball(move % 37);
            tone(3000);
            pause_ms(10);
            silence();
            pause_ms(12);
            poll_key();
            auto now = std::chrono::steady_clock::now();
            gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        double run_wall = seconds_since(run_start);
        double run_cpu = cpu_seconds() - cpu_start;
        double gap = median(gaps);
        char line[200];
        std::snprintf(line, sizeof line,
                      "ball running free: %.3f ms between moves at the median (22 ms nominal, "
                      "%+.2f%%), CPU %.2f%% of one core",
                      gap, (gap / 22 - 1) * 100, run_cpu / run_wall * 100);
        report.push_back(line);

        // The title as the game plays it.
        clear_window();
        title_state() = TitleState{};
        auto title_start = std::chrono::steady_clock::now();
        title_animation();
        double title_wall = seconds_since(title_start);
        // 529 steps of 8 ms and a pause of 400 ms.
        double nominal = (529 * 8 + 400) / 1000.0;
        std::snprintf(line, sizeof line, "title animation: %.3f s wall (%.3f s nominal, %+.2f%%)",
                      title_wall, nominal, (title_wall / nominal - 1) * 100);
        report.push_back(line);

        // Waiting for a key: a key comes after one second.
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            [[maybe_unused]] ssize_t ignored = write(master, "x", 1);
        });
        double wait_cpu = cpu_seconds();
        auto wait_start = std::chrono::steady_clock::now();
        int key = read_key();
        double waited = seconds_since(wait_start);
        wait_cpu = cpu_seconds() - wait_cpu;
        typist.join();
        std::snprintf(line, sizeof line, "waiting for a key: %.3f s waited, %.1f ms CPU (key %d)",
                      waited, wait_cpu * 1000, key);
        report.push_back(line);
        host.close();
        set_host(nullptr);
    }
    done = true;
    // With every slave descriptor closed the reader's read fails and it sees `done`.
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_out, STDOUT_FILENO);
    close(slave);
    terminal.join();
    close(master);
    for (const std::string& line : report) std::printf("%s\n", line.c_str());
    std::printf("bytes to the pseudo-terminal in all: %ld\n", received.load());
}

} // namespace

int main(int argc, char** argv) {
    int moves = argc > 1 ? std::atoi(argv[1]) : 370;
    if (moves < 1) moves = 370;
    frame_bytes(moves);
    timing(moves);
    return 0;
}
