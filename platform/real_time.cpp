/*
 * Moves the clock's grid to the present after a real stop, leaving small delays alone.
 */
#include "platform/real_time.h"

#include "platform/clock.h"

void real_time_end_wait(std::int64_t now_ms, bool resumed) {
    if (resumed || now_ms - logical_now_ms() > REAL_TIME_MAX_BEHIND_MS) clock_reanchor(now_ms);
}

void real_time_key_arrived(std::int64_t arrival_ms) {
    clock_reanchor(arrival_ms);
}
