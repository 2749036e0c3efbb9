// One rule for real time, shared by every host whose clock is a real one (the terminal, a
// window).
//
// The game's waits stay on the grid of deadlines the clock keeps (see clock.h): a wait that
// ends late leaves the grid where it was, and the next waits make the time up by ending sooner.
// The grid is moved to the present only where the game really stopped, and then once, so that
// it never races to catch up:
// - a key the game waited for came after the logical time: the grid goes on from its arrival;
// - the process was suspended (Ctrl-Z, SIGSTOP) and has been continued;
// - the game has fallen more than REAL_TIME_MAX_BEHIND_MS behind its grid: the machine
//   stalled, or the game was held while the terminal was too small to play in.
// The host's clock is passed in, so that the rule is the same with a real clock and a made-up
// one.
#pragma once

#include <cstdint>

// Behind by more than this, the time is not made up: a quarter of a second of the ball
// racing would be seen, and a longer stall was a stop.
constexpr std::int64_t REAL_TIME_MAX_BEHIND_MS = 250;

// A wait for the deadline (the logical time) ends at the host's `now_ms`, at or after the
// deadline; `resumed` when the process was continued after a stop since the last wait ended.
void real_time_end_wait(std::int64_t now_ms, bool resumed);

// A wait for keys ends with a key that arrived at `arrival_ms`: the first key it hands over.
void real_time_key_arrived(std::int64_t arrival_ms);
