/*
 * Measures how late plain waiting comes out on this machine and reduces such samples to single
 * figures. bare_loop sleeps through its waits with sleep_to and collects step lengths in
 * milliseconds, which median, mean and largest can summarise. Deadlines and wall readings share
 * one monotonic clock, while cpu_seconds counts the process's user and system time.
 */
#include "bench/bare_loops.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

void sleep_to(WallClock::time_point deadline) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec at{static_cast<time_t>(ns.count() / 1000000000),
                static_cast<long>(ns.count() % 1000000000)};
    // The deadline is absolute, so a sleep cut short by a signal resumes without adding time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper middle: 1, 2, 3, 4 yields 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double seconds_since(WallClock::time_point start) {
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

double ms_between(WallClock::time_point from, WallClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Gaps bare_loop(Rule rule, int steps, std::vector<int> waits) {
    Gaps gaps;
    auto start = WallClock::now();
    auto deadline = start, last = start;
    for (int step = 0; step < steps; ++step) {
        for (int ms : waits) {
            // Waking at 13 from a 10 ms wait, the next 10 ms wait ends at 23 here, but at 20 on
            // the grid.
            if (rule == FROM_NOW) deadline = std::max(deadline, WallClock::now());
            deadline += std::chrono::milliseconds(ms);
            sleep_to(deadline);
        }
        auto now = WallClock::now();
        gaps.ms.push_back(ms_between(last, now));
        last = now;
    }
    gaps.wall_s = seconds_since(start);
    return gaps;
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}
