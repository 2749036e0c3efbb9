// Where on the device's sample grid each beeper event is played.
//
// The game's clock is its own; the device only tells when its buffers leave the callback.
// A phrase (a tone after a silence) is placed a fixed latency after the moment the game
// sounded it; every later event of the phrase at its exact logical offset from the first,
// so that a 2 ms note is 2 ms of samples however the threads are scheduled. The next phrase
// keeps the rhythm of the one before when it still lands close to its own ideal place, and
// is placed anew otherwise: the gaps between phrases absorb the drift between the game's clock
// and the device's, the notes never do.
#pragma once

#include <cstdint>

#include "platform/beeper.h"

// When the device's frames leave the callback, filtered from the callbacks' wall times by a
// delay-locked loop: the callbacks come with jitter and the device's rate is never quite its
// nominal rate.
struct SoundClock {
    bool started = false;
    std::int64_t frame = 0; // first frame of the current buffer
    int frames = 0;         // frames in a buffer
    double now = 0;         // filtered wall time (s) of `frame`
    double next = 0;        // predicted wall time of the next buffer
    double period = 0;      // filtered seconds a buffer
    double gain_b = 0, gain_c = 0;
};

// One callback at wall time `wall_s`, about to render `frames` frames from `frame`.
void sound_clock_tick(SoundClock& c, double wall_s, std::int64_t frame, int frames,
                      int sample_rate);
// The frame that leaves the callback at wall time `wall_s`.
double sound_clock_frame_at(const SoundClock& c, double wall_s);

// Most latency a phrase may have, and what it is given.
constexpr double SCHEDULE_MAX_LATENCY_S = 0.050;
constexpr double SCHEDULE_LATENCY_S = 0.030;
// How far a phrase may stray from its ideal place before it is placed anew.
constexpr double SCHEDULE_TOLERANCE_S = 0.002;

struct SoundSchedule {
    int sample_rate = 48000;
    double latency_s = SCHEDULE_LATENCY_S;
    bool placed_any = false;
    bool beeper_on = false;
    std::int64_t anchor_ms = 0; // logical time of the anchor
    double anchor_frame = 0;    // where the anchor plays
    double last_frame = 0;      // where the last event plays
    // What happened, for the benchmark and the curious.
    std::int64_t phrases = 0;
    std::int64_t placed_anew = 0; // phrases placed at their ideal place, not in rhythm
    std::int64_t late = 0;        // events that arrived after their place had been played
};

SoundSchedule schedule_start(int sample_rate, int buffer_frames);

struct Placement {
    double frame;
    bool phrase_start;
};

// Places an event that the game sounded at wall time `call_s`; nothing can be placed before
// `earliest_frame` (what is already rendered, and the renderer's look-ahead).
Placement schedule_event(SoundSchedule& s, const SoundClock& c, const BeeperEvent& ev,
                         double call_s, double earliest_frame);
