#include "platform/clock.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/speech.h"

Clock the_clock;

namespace {

std::tm local_now() {
    std::time_t now = host().calendar_now();
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
}
} // namespace

Clock& clock_state() {
    return the_clock;
}

void clock_start() {
    the_clock.started = true;
    the_clock.grid_ms = host().now_ms();
}

void clock_reanchor(std::int64_t ms) {
    the_clock.grid_ms = std::max(logical_now_ms(), ms);
}

void pause_ms(int ms) {
    if (ms <= 0) return;
    // The deadline is logical time from the moment the wait begins: whatever the game sounds or
    // draws while the host waits belongs to it.
    std::int64_t deadline = logical_now_ms() + ms;
    the_clock.grid_ms = deadline;
    if (speech_hearing) speech_cut();
    host().wait_until(deadline);
    // A wake-up this late was a stop, not a busy moment: not made up.
    std::int64_t now = host().now_ms();
    if (now - deadline > CLOCK_MAX_BEHIND_MS) clock_reanchor(now);
}

long seconds_now() {
    return static_cast<long>(host().calendar_now());
}

void read_date(int& year, int& month, int& day) {
    std::tm now = local_now();
    year = now.tm_year + 1900;
    month = now.tm_mon + 1;
    day = now.tm_mday;
}

void read_time(int& hour, int& minute, int& second) {
    std::tm now = local_now();
    hour = now.tm_hour;
    minute = now.tm_min;
    second = now.tm_sec;
}
