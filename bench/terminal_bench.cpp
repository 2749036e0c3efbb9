// What the terminal host costs: bytes to the terminal per ball move and per full redraw, the
// time between ball moves and the title's wall time on a real pseudo-terminal, CPU while the
// ball runs and while the game waits for a key.
//
//   terminal-bench [MOVES]
//
// The ring is drawn here as the game draws it (the cells, the ball, the number window and the
// legend), so that the figures do not depend on which pieces of the game are built.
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
#include "wheel/title.h"

namespace {

struct Spot {
    int column, row;
};
// The ring's 37 cells, by number.
constexpr Spot RING[37] = {{39, 5},  {41, 4},  {44, 4},  {46, 5},  {48, 6},  {50, 7},  {52, 8},
                           {54, 9},  {56, 10}, {56, 11}, {56, 12}, {56, 13}, {54, 14}, {52, 15},
                           {50, 16}, {48, 17}, {46, 18}, {44, 19}, {41, 19}, {38, 19}, {35, 19},
                           {33, 18}, {31, 17}, {29, 16}, {27, 15}, {25, 14}, {23, 13}, {23, 12},
                           {23, 11}, {23, 10}, {25, 9},  {27, 8},  {29, 7},  {31, 6},  {33, 5},
                           {35, 4},  {38, 4}};

void put(int column, int row, int colour, const char* text) {
    set_text_color(colour);
    move_cursor(column, row);
    print_direct(text);
    set_text_color(COLOUR_WHITE);
}

void draw_cell_glyph(int cell) {
    put(RING[cell].column, RING[cell].row, COLOUR_WHITE, cell == 0 ? "◎"_sj : "○"_sj);
}

void draw_ring_screen() {
    clear_window();
    put(1, 1, COLOUR_CYAN, " ルーレットゲーム (ゾルヴェイン) Q7.EXE  (C)2025 Yuzu-Lamp Works"_sj);
    for (int cell = 0; cell < 37; ++cell) draw_cell_glyph(cell);
    put(39, 7, COLOUR_RED, "●"_sj);
    put(36, 13, COLOUR_YELLOW, "\x86\xae\x86\xa2\x86\xa2\x86\xb2");
    put(36, 14, COLOUR_YELLOW, "\x86\xa4    \x86\xa4");
    put(36, 15, COLOUR_YELLOW, "\x86\xb6\x86\xa2\x86\xa2\x86\xba");
    put(38, 14, COLOUR_WHITE, "・・"_sj);
    put(67, 3, COLOUR_YELLOW, "終了＝ＥＳＣ"_sj);
    put(67, 5, COLOUR_GREEN, "的中＝１０倍"_sj);
    put(67, 7, COLOUR_GREEN, "１ずれ＝５倍"_sj);
    put(67, 9, COLOUR_GREEN, "２ずれ＝２倍"_sj);
    put(67, 11, COLOUR_GREEN, "０＝黒穴地獄"_sj);
    put(67, 12, COLOUR_GREEN, "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2");
    put(1, 3, COLOUR_MAGENTA, "\x86\xae８００万円以上"_sj);
    put(1, 4, COLOUR_MAGENTA, "\x86\xb6ミリオネアー"_sj);
    put(1, 6, COLOUR_MAGENTA, "\x86\xae８０億円以上"_sj);
    put(1, 7, COLOUR_MAGENTA, "\x86\xb6ビリオネアー"_sj);
    put(1, 9, COLOUR_MAGENTA, "\x86\xae８兆円以上"_sj);
    put(1, 10, COLOUR_MAGENTA, "\x86\xb6トゥラリオネアー"_sj);
    put(1, 11, COLOUR_MAGENTA,
        "\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2\x86\xa2");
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
    draw_cell_glyph((cell + 36) % 37);
    put(RING[cell].column, RING[cell].row, COLOUR_RED, "●"_sj);
    static const char* const DIGITS[] = {"０"_sj, "１"_sj, "２"_sj, "３"_sj, "４"_sj,
                                         "５"_sj, "６"_sj, "７"_sj, "８"_sj, "９"_sj};
    std::string label = std::string(DIGITS[cell / 10]) + DIGITS[cell % 10];
    put(38, 14, COLOUR_WHITE, label.c_str());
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
