// Time on the emulated PC: logical milliseconds for waits and the beeper, and the calendar.
//
// The game's time is logical: a grid of deadlines that moves only where the game waits.
// - At a pause of `ms` the deadline is the previous logical time + `ms`, and once the pause is
//   over that deadline is the logical time. A late wake-up of a busy machine is made up by the
//   next waits, so a tune of 501 steps of 2 ms lasts 1002 ms however the threads are
//   scheduled, and the real time of any stretch of play is its logical time.
// - At a key read that has to wait, the logical time becomes the host's time at which the key
//   came, when that is later (the game really stood still); a key already waiting leaves it
//   where it is.
// - At a poll it does not move: keys taken at a poll, and everything the game sounds or shows
//   until its next wait, carry the logical time of the last wait.
// So the logical time is a function of the waits the game asked for and of the keys' arrivals
// alone: a recording of both replays to the same moments.
//
// The grid moves to the host's present only where the game really stopped, and then once, so
// that it never races to catch up: a key it waited for (above); a wait that ended more than
// CLOCK_MAX_BEHIND_MS past its deadline (the machine stalled, the game was held while the
// terminal was too small); a suspension, which the host tells with `clock_reanchor`.
//
// The grid starts at the host's clock the first time the game asks for the time. On the
// headless host the logical time is always the virtual clock's: its waits end on their
// deadlines and its keys come at their arrival.
#pragma once

#include <cstdint>
#include <ctime>

// Behind by more than this, time is not made up: a quarter of a second of the ball racing would
// be seen, and a longer stall was a stop.
constexpr std::int64_t CLOCK_MAX_BEHIND_MS = 250;

// Busy wait on the old machine; here it sleeps until the next deadline. 0 returns at once.
void pause_ms(int ms);

// The logical time now (see above).
inline std::int64_t logical_now_ms();

// For hosts: the game stopped until `ms` of the host's clock (the process was suspended and has
// been continued), and the grid goes on from there. Never moves the logical time back.
void clock_reanchor(std::int64_t ms);

// Calendar time in whole seconds.
long seconds_now();
void read_date(int& year, int& month, int& day);
void read_time(int& hour, int& minute, int& second);

struct Clock {
    bool started = false;     // the grid has been anchored to the host's clock
    std::int64_t grid_ms = 0; // the logical time
};
Clock& clock_state();

// The PC's one clock, and the start of its grid the first time it is asked.
extern Clock the_clock;
void clock_start();
inline std::int64_t logical_now_ms() {
    if (!the_clock.started) clock_start();
    return the_clock.grid_ms;
}
