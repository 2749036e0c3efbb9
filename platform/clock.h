// Time on the emulated PC: logical milliseconds for waits and the beeper, and the calendar.
//
// `pause_ms` sleeps until a deadline: deadline = max(now, previous deadline) + ms, so a tune of
// 501 steps of 2 ms lasts 1002 ms, and the time the screen work takes does not add up into drift.
#pragma once

#include <cstdint>
#include <ctime>

// Busy wait on the old machine; here it sleeps until the next deadline. 0 returns at once.
void pause_ms(int ms);

// The logical time now: the host's clock, or the last deadline when that lies later.
std::int64_t logical_now_ms();

// Calendar time in whole seconds.
long seconds_now();
void read_date(int& year, int& month, int& day);
void read_time(int& hour, int& minute, int& second);

struct Clock {
    std::int64_t last_deadline_ms = 0;
};
Clock& clock_state();
