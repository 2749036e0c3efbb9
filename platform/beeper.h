// The PC's beeper: a square wave from a timer clock and a divisor, switched on and off.
//
// Every `tone` and `silence` becomes an event stamped with the game's logical time, so that a
// host can play the tunes sample-exactly however the threads are scheduled, or log them.
#pragma once

#include <cstdint>
#include <vector>

// The timer clock that drives the beeper; the pitch is this divided by the divisor.
constexpr int BEEPER_CLOCK_HZ = 2457600;
constexpr int BEEPER_MAX_DIVISOR = 65536;

struct BeeperEvent {
    std::int64_t time_ms; // logical time of the call
    bool on;              // tone (true) or silence (false)
    int hz;               // the frequency the game asked for (tone only)
    int divisor;          // the divisor the beeper uses (tone only; kept on silence)
};

// The divisor for a requested frequency: the rounded quotient clock / Hz, within 1..65536.
// A request at or below the lowest pitch (37.5 Hz), 0 included, gives the lowest pitch.
int beeper_divisor(int hz);

// The pitch a divisor sounds, in Hz.
constexpr double beeper_pitch(int divisor) {
    return double(BEEPER_CLOCK_HZ) / divisor;
}

// Starts the beeper at the nearest pitch it can make, or changes the pitch of the tone that is
// already sounding.
void tone(int hz);
// Stops the beeper.
void silence();

struct Beeper {
    bool on = false;
    int divisor = BEEPER_MAX_DIVISOR;
    // Every event since the PC was reset (or since a host last took them), on a host that
    // keeps records; empty on the others.
    std::vector<BeeperEvent> timeline;
};
Beeper& beeper();
