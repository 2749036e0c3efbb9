// Timing helpers of the terminal benchmark: CPU and wall clocks, medians, and the bare loops
// that wait as the game waits with nothing drawn, beside it, so that the machine's own share of
// lateness is measured at the same moment as the game's.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

using WallClock = std::chrono::steady_clock;

double median(std::vector<double> values);
double mean(const std::vector<double>& values);
double largest(const std::vector<double>& values);
double cpu_seconds();
double seconds_since(WallClock::time_point start);
double ms_between(WallClock::time_point from, WallClock::time_point to);

// The same waits with nothing drawn, in a thread of their own beside the game, so that both
// see the same machine: on the grid (each deadline the one before + the wait) or from the
// present (each deadline the later of now and the one before, + the wait).
enum Rule { ON_THE_GRID, FROM_NOW };

struct Gaps {
    std::vector<double> ms; // between one step's end and the next's
    double wall_s = 0;      // the whole run
};

// Sleeps until `deadline`, however often a signal wakes it.
void sleep_to(WallClock::time_point deadline);

// `steps` steps, each the waits in `waits`.
Gaps bare_loop(Rule rule, int steps, std::vector<int> waits);

// Both bare loops, started beside whatever the caller runs meanwhile.
struct BareLoops {
    Gaps grid, from_now;
    std::thread a, b;
    BareLoops(int steps, std::vector<int> waits)
        : a([this, steps, waits] { grid = bare_loop(ON_THE_GRID, steps, waits); }),
          b([this, steps, waits] { from_now = bare_loop(FROM_NOW, steps, waits); }) {}
    void join() {
        a.join();
        b.join();
    }
};
