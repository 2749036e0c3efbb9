#include "bench/terminal_timing.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/state.h"
#include "bench/bare_loops.h"
#include "bench/bench_ring.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "wheel/legend.h"
#include "wheel/ring.h"
#include "wheel/title.h"

namespace {

// A whole round of one named player, as a script of keys: each arrives this long after the
// game took the one before (the first after the start), as in q7-sim's `wait`; every key is one
// byte.
struct TypedKey {
    int wait_ms;
    std::string bytes;
};
const std::vector<TypedKey> ROUND = {
    {6000, "7"}, {400, "\r"}, {400, "\r"}, {600, " "}, {2500, " "}, {12000, "\x1b"}, {800, "\r"},
};

void start_round() {
    game = GameState{};
    title_state() = TitleState{};
    program_start({utf8_to_sjis("Taro")});
}

// The round on the headless host: its virtual length and its exit status, and when each key
// arrived on the game's clock.
std::int64_t round_on_virtual_clock(const std::vector<TypedKey>& keys,
                                    std::vector<std::int64_t>& arrivals, int& status) {
    HeadlessHost host(0);
    for (const TypedKey& key : keys) host.add_bytes(key.bytes, key.wait_ms);
    arrivals.assign(keys.size(), 0);
    host.on_key_request = [&] {
        std::size_t next = host.keys_delivered();
        if (next < arrivals.size()) arrivals[next] = keyboard().last_taken_ms + keys[next].wait_ms;
    };
    status = run_headless(host, start_round);
    std::int64_t length = host.now_ms();
    set_host(nullptr);
    return length;
}

// The terminal host with a calendar that moves with the game's clock from a fixed start, as the
// headless host's does, so that the spin's random numbers come out the same; it notes when the
// game took each key, as a script that replays the run on the virtual clock.
class BenchTerminal : public TerminalHost {
  public:
    std::int64_t grid_start_ms = 0;
    std::vector<TypedKey> taken;
    std::time_t calendar_now() override {
        return static_cast<std::time_t>((logical_now_ms() - grid_start_ms) / 1000);
    }
    void wait_for_key() override {
        note_taken();
        TerminalHost::wait_for_key();
        note_handed_over();
    }
    void poll_keys() override {
        note_taken();
        TerminalHost::poll_keys();
        note_handed_over();
    }
    void start_script() {
        grid_start_ms = logical_now_ms();
        taken.clear();
        last_ms_ = 0;
        pending_ = -1;
    }
    // Once the byte handed over has been taken.
    void note_taken() {
        if (pending_ < 0 || !keyboard().queue.empty()) return;
        std::int64_t at = keyboard().last_taken_ms - grid_start_ms;
        taken.push_back(
            {static_cast<int>(at - last_ms_), std::string(1, static_cast<char>(pending_))});
        last_ms_ = at;
        pending_ = -1;
    }

  private:
    void note_handed_over() {
        if (!keyboard().queue.empty()) pending_ = keyboard().queue.front();
    }
    std::int64_t last_ms_ = 0;
    int pending_ = -1;
};

// On a pseudo-terminal of 80x25 whose other end is read all the time, as a terminal would.
} // namespace

void terminal_timing(int moves, int runs) {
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

    // When the keys of the round are typed: when they arrive on the virtual clock.
    std::vector<std::int64_t> arrivals;
    int planned_status = 0;
    std::int64_t planned_ms = round_on_virtual_clock(ROUND, arrivals, planned_status);
    if (planned_status != 1)
        std::printf("the scripted round ends with %d on the virtual clock, not by quitting\n",
                    planned_status);

    pc_reset();
    auto host_start = WallClock::now(); // the host's clock starts (a moment after) this
    BenchTerminal host;
    std::string error;
    std::vector<std::string> report;
    char line[400];
    // Per run: the ball's mean, median and largest gap and the title's wall time, for the game
    // and for the bare loops on the grid and from the present.
    struct Figures {
        double mean, median, most, title;
    };
    std::vector<Figures> q7_figures, grid_figures, now_figures;
    std::vector<double> round_ratios;
    if (!host.open(error)) {
        report.push_back("timing: " + error);
    } else {
        set_host(&host);
        double run_cpu = 0, run_wall = 0;
        for (int run = 0; run < runs; ++run) {
            // The ball running free: a tick of 10 ms, then 12 ms, a look at the keyboard.
            pc_reset();
            draw_ring_screen();
            BareLoops bare(moves, {10, 12});
            std::vector<double> gaps;
            auto start = WallClock::now();
            auto last = start;
            double cpu_start = cpu_seconds();
            for (int move = 0; move < moves; ++move) {
                move_ball(move % 37);
                tone(3000);
                pause_ms(10);
                silence();
                pause_ms(12);
                poll_key();
                auto now = WallClock::now();
                gaps.push_back(ms_between(last, now));
                last = now;
            }
            run_wall += seconds_since(start);
            run_cpu += cpu_seconds() - cpu_start;
            bare.join();
            q7_figures.push_back({mean(gaps), median(gaps), largest(gaps), 0});
            grid_figures.push_back(
                {mean(bare.grid.ms), median(bare.grid.ms), largest(bare.grid.ms), 0});
            now_figures.push_back(
                {mean(bare.from_now.ms), median(bare.from_now.ms), largest(bare.from_now.ms), 0});

            // The title as the game plays it: 529 steps of 8 ms and a pause of 400 ms.
            pc_reset();
            clear_window();
            title_state() = TitleState{};
            std::vector<int> title_waits(529, 8);
            title_waits.push_back(400);
            BareLoops bare_title(1, title_waits);
            auto title_start = WallClock::now();
            title_animation();
            q7_figures.back().title = seconds_since(title_start);
            bare_title.join();
            grid_figures.back().title = bare_title.grid.wall_s;
            now_figures.back().title = bare_title.from_now.wall_s;

            // A whole round on the real clock, its keys typed when the virtual run took them.
            pc_reset();
            host.start_script();
            auto grid_zero = host_start + std::chrono::milliseconds(host.grid_start_ms);
            std::atomic<bool> ended{false};
            std::thread typist([&] {
                for (std::size_t k = 0; k < arrivals.size(); ++k) {
                    // Half a millisecond into the millisecond the key belongs to.
                    sleep_to(grid_zero + std::chrono::microseconds(arrivals[k] * 1000 + 500));
                    const std::string& bytes = ROUND[k].bytes;
                    [[maybe_unused]] ssize_t ignored = write(master, bytes.data(), bytes.size());
                }
                // Typed late, the keys may have missed their moments: the game is asked to
                // end until it does.
                auto deadline = grid_zero + std::chrono::milliseconds(planned_ms + 2000);
                for (int tries = 0; tries < 40 && !ended; ++tries) {
                    sleep_to(deadline);
                    deadline += std::chrono::milliseconds(500);
                    if (ended) break;
                    [[maybe_unused]] ssize_t ignored = write(master, tries % 2 ? "\r" : "\x1b", 1);
                }
            });
            try {
                start_round();
            } catch (const ProgramEnd&) {
            }
            double real_s = std::chrono::duration<double>(WallClock::now() - grid_zero).count();
            double logical_s = static_cast<double>(logical_now_ms() - host.grid_start_ms) / 1000;
            ended = true;
            host.note_taken();
            typist.join();
            // The same round on the virtual clock, each key taken when the real run took it: a
            // typist on a busy machine may miss the move the script meant.
            std::vector<std::int64_t> replayed;
            int status = 0;
            std::int64_t round_virtual_ms = round_on_virtual_clock(host.taken, replayed, status);
            set_host(&host);
            round_ratios.push_back(real_s / (static_cast<double>(round_virtual_ms) / 1000));
            std::snprintf(line, sizeof line,
                          "run %d: ball mean %.3f ms (bare grid %.3f, from now %.3f), title %.3f s "
                          "(bare grid %.3f, from now %.3f), round %.3f s real / %.3f s virtual = "
                          "%.4f (logical %.3f s, %zu keys, replay status %d)",
                          run + 1, q7_figures.back().mean, grid_figures.back().mean,
                          now_figures.back().mean, q7_figures.back().title,
                          grid_figures.back().title, now_figures.back().title, real_s,
                          static_cast<double>(round_virtual_ms) / 1000, round_ratios.back(),
                          logical_s, host.taken.size(), status);
            report.push_back(line);
        }

        auto average = [](const std::vector<Figures>& f, double Figures::*field) {
            double sum = 0;
            for (const Figures& x : f) sum += x.*field;
            return f.empty() ? 0 : sum / static_cast<double>(f.size());
        };
        auto worst = [](const std::vector<Figures>& f, double Figures::*field) {
            double most = 0;
            for (const Figures& x : f) most = std::max(most, x.*field);
            return most;
        };
        std::snprintf(line, sizeof line,
                      "over %d runs of %d moves, beside bare loops of the same waits:", runs,
                      moves);
        report.push_back(line);
        struct Row {
            const char* name;
            double Figures::*field;
            double nominal;
            const char* unit;
        };
        const Row rows[] = {{"ball, mean gap", &Figures::mean, 22, "ms"},
                            {"ball, median gap", &Figures::median, 22, "ms"},
                            {"ball, largest gap", &Figures::most, 22, "ms"},
                            {"title, wall time", &Figures::title, 4.632, "s"}};
        for (const Row& r : rows) {
            double q7 = average(q7_figures, r.field), grid = average(grid_figures, r.field),
                   now = average(now_figures, r.field);
            std::snprintf(line, sizeof line,
                          "  %-18s q7 %8.3f %s (%+.2f%%, worst run %.3f) | bare on the grid "
                          "%8.3f (%+.2f%%) | bare from now %8.3f (%+.2f%%) | q7 / bare grid %.4f",
                          r.name, q7, r.unit, (q7 / r.nominal - 1) * 100,
                          worst(q7_figures, r.field), grid, (grid / r.nominal - 1) * 100, now,
                          (now / r.nominal - 1) * 100, q7 / grid);
            report.push_back(line);
        }
        double ratio_sum = 0, ratio_most = 0;
        for (double r : round_ratios) {
            ratio_sum += r;
            ratio_most = std::max(ratio_most, r);
        }
        std::snprintf(line, sizeof line,
                      "  a scripted round: real / virtual length %.4f on average, %.4f at most",
                      ratio_sum / runs, ratio_most);
        report.push_back(line);
        std::snprintf(line, sizeof line, "  CPU while the ball runs: %.2f%% of one core",
                      run_cpu / run_wall * 100);
        report.push_back(line);

        // Waiting for a key: a key comes after one second.
        pc_reset();
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            [[maybe_unused]] ssize_t ignored = write(master, "x", 1);
        });
        double wait_cpu = cpu_seconds();
        auto wait_start = WallClock::now();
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
    for (const std::string& l : report) std::printf("%s\n", l.c_str());
    std::printf("bytes to the pseudo-terminal in all: %ld\n", received.load());
}
