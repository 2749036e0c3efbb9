#include "platform/beeper.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/host.h"

namespace {
Beeper the_beeper;

// The tunes ask for a few pitches over and over: the last one's divisor is kept.
int last_hz = -1;
int last_divisor = BEEPER_MAX_DIVISOR;

void record(bool on, int hz) {
    BeeperEvent event{logical_now_ms(), on, hz, the_beeper.divisor};
    if (host().keeps_records()) the_beeper.timeline.push_back(event);
    host().beeper_changed(event);
}
} // namespace

Beeper& beeper() {
    return the_beeper;
}

int beeper_divisor(int hz) {
    // The lowest pitch is the largest divisor: 2,457,600 / 65,536 = 37.5 Hz.
    if (static_cast<double>(hz) * BEEPER_MAX_DIVISOR <= BEEPER_CLOCK_HZ) return BEEPER_MAX_DIVISOR;
    long divisor = std::lround(static_cast<double>(BEEPER_CLOCK_HZ) / hz);
    if (divisor < 1) divisor = 1;
    if (divisor > BEEPER_MAX_DIVISOR) divisor = BEEPER_MAX_DIVISOR;
    return static_cast<int>(divisor);
}

void tone(int hz) {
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
