#include "platform/beeper.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/host.h"

namespace {
Beeper the_beeper;

// Out of line, so that the event of a host keeping no record (a game, q7-sim), some hundreds a
// round, costs a handful of instructions and no saving of registers for the vector's growth.
[[gnu::noinline]] void keep(const BeeperEvent& event) {
    the_beeper.timeline.push_back(event);
}

void record(bool on, int hz) {
    const BeeperEvent event{logical_now_ms(), on, hz, the_beeper.divisor};
    Host& under = host();
    if (under.keeps_records()) keep(event);
    under.beeper_changed(event);
}
} // namespace

Beeper& beeper() {
    return the_beeper;
}

int beeper_divisor(int hz) {
    // The lowest pitch is the largest divisor: 2,457,600 / 65,536 = 37.5 Hz.
    if (static_cast<double>(hz) * BEEPER_MAX_DIVISOR <= BEEPER_CLOCK_HZ) return BEEPER_MAX_DIVISOR;
    // The quotient rounded, a half up, in whole numbers.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(hz);
    const std::int64_t divisor = (2 * std::int64_t{BEEPER_CLOCK_HZ} + hz) / twice;
    return static_cast<int>(std::clamp<std::int64_t>(divisor, 1, BEEPER_MAX_DIVISOR));
}

void tone(int hz) {
    // The game sounds a few pitches over and over: the last one's divisor is kept, so that a
    // tone costs no division.
    static int last_hz = 0;
    static int last_divisor = beeper_divisor(0);
    if (hz != last_hz) {
        last_hz = hz;
        last_divisor = beeper_divisor(hz);
    }
    the_beeper.divisor = last_divisor;
    the_beeper.on = true;
    record(true, hz);
}

void silence() {
    the_beeper.on = false;
    record(false, 0);
}
