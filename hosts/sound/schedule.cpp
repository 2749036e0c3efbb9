#include "hosts/sound/schedule.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
// The loop follows the device's rate within a few seconds and smooths the jitter of single
// callbacks away.
constexpr double LOOP_BANDWIDTH_HZ = 0.5;

double frame_of_logical(const SoundSchedule& s, std::int64_t ms) {
    return s.anchor_frame + static_cast<double>(ms - s.anchor_ms) * s.sample_rate / 1000.0;
}

} // namespace

void sound_clock_tick(SoundClock& c, double wall_s, std::int64_t frame, int frames,
                      int sample_rate) {
    double nominal = static_cast<double>(frames) / sample_rate;
    if (!c.started || frames != c.frames || frame != c.frame + c.frames) {
        // First buffer, or the device changed its step: start the loop afresh.
        double omega = 2.0 * PI * LOOP_BANDWIDTH_HZ * nominal;
        c.gain_b = std::sqrt(2.0) * omega;
        c.gain_c = omega * omega;
        c.started = true;
        c.period = nominal;
        c.now = wall_s;
        c.next = wall_s + nominal;
    } else {
        double error = wall_s - c.next;
        c.now = c.next;
        c.next += c.gain_b * error + c.period;
        c.period += c.gain_c * error;
    }
    c.frame = frame;
    c.frames = frames;
}

double sound_clock_frame_at(const SoundClock& c, double wall_s) {
    return static_cast<double>(c.frame) + (wall_s - c.now) * c.frames / c.period;
}

SoundSchedule schedule_start(int sample_rate, int buffer_frames) {
    SoundSchedule s;
    s.sample_rate = sample_rate;
    // The event must be in the queue before the callback that plays it: leave room for a
    // buffer and a half and some jitter, within the most the game can bear.
    double buffer_s = static_cast<double>(buffer_frames) / sample_rate;
    s.latency_s =
        std::min(SCHEDULE_MAX_LATENCY_S, std::max(SCHEDULE_LATENCY_S, 1.5 * buffer_s + 0.005));
    return s;
}

Placement schedule_event(SoundSchedule& s, const SoundClock& c, const BeeperEvent& ev,
                         double call_s, double earliest_frame) {
    double earliest = std::max(earliest_frame, s.last_frame);
    bool phrase_start = ev.on && !s.beeper_on;
    if (phrase_start) {
        ++s.phrases;
        double ideal = sound_clock_frame_at(c, call_s + s.latency_s);
        double tolerance = SCHEDULE_TOLERANCE_S * s.sample_rate;
        double in_rhythm = frame_of_logical(s, ev.time_ms);
        if (!s.placed_any || std::fabs(in_rhythm - ideal) > tolerance || in_rhythm < earliest) {
            s.anchor_ms = ev.time_ms;
            s.anchor_frame = std::max(ideal, earliest);
            ++s.placed_anew;
        }
    } else if (!s.placed_any) {
        s.anchor_ms = ev.time_ms;
        s.anchor_frame = earliest;
    } else if (frame_of_logical(s, ev.time_ms) < earliest) {
        // Came too late for its place (the game or the device stalled): it sounds as soon as
        // it can, and the rest of the phrase keeps its offsets from it.
        ++s.late;
        s.anchor_ms = ev.time_ms;
        s.anchor_frame = earliest;
    }
    s.placed_any = true;
    s.beeper_on = ev.on;
    s.last_frame = frame_of_logical(s, ev.time_ms);
    return {s.last_frame, phrase_start};
}
