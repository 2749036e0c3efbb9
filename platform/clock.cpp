#include "platform/clock.h"

#include <algorithm>

#include "platform/host.h"

namespace {
Clock the_clock;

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

std::int64_t logical_now_ms() {
    return std::max(host().now_ms(), the_clock.last_deadline_ms);
}

void pause_ms(int ms) {
    if (ms <= 0) return;
    the_clock.last_deadline_ms = logical_now_ms() + ms;
    host().wait_until(the_clock.last_deadline_ms);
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
