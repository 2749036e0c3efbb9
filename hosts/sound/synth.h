// The beeper's voice: the machine's square wave, rendered as samples from the event timeline.
//
// One renderer serves the live device and the WAV writer. It is fed events already placed on
// the output's sample grid (possibly between two samples) and keeps all it needs in one
// record, so that rendering a timeline in buffers of any size gives the very samples that
// rendering it at once gives.
//
// The wave is the machine's square, its every switch drawn as a band-limited step (a
// windowed sinc's integral placed at the exact instant, between samples), so that nothing
// folds back below the Nyquist frequency. The beeper's counter runs on through silences and
// pitch changes (the phase never jumps); the speaker's gate opens and closes with a ramp of a
// few samples centred on the event, so that a note keeps its exact length and no click is
// heard. The output runs SYNTH_STEP_HALF samples behind the counter (2/3 ms at 48 kHz);
// synth_render_timeline takes that back out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/beeper.h"

// An event on the output's sample grid: `frame` is the instant, in samples since the start
// of the rendering, at which the beeper switches (it may fall between two samples).
struct SynthEvent {
    double frame;
    bool on;
    int divisor;
};

// Output level of the square's plateau: the beeper is loud and harsh, so it sits well below
// full scale, leaving room for the overshoot of the DC blocker.
constexpr double SYNTH_LEVEL = 0.25;
// Each switch of the square is a band-limited step: a windowed sinc of this many samples on
// either side, so the output runs this many samples behind the counter.
constexpr int SYNTH_STEP_HALF = 32;
// Events rendered ahead of the current sample; the device moves more in when there is room.
constexpr int SYNTH_QUEUE = 1024;
// Gate ramps that can overlap at one time (a tone, a silence and a tone within a few samples).
constexpr int SYNTH_MAX_RAMPS = 16;
constexpr int SYNTH_RING = 128; // > 2 * SYNTH_STEP_HALF + 1, a power of two

struct SynthRamp {
    double centre; // output frame at which the gate is half open
    int sign;      // +1 opening, -1 closing
};

struct SynthState {
    int sample_rate = 48000;
    double half_ramp = 8; // half the length of a gate ramp, in samples (1/6 ms)
    double dc_pole = 0;

    std::int64_t frame = 0; // the counter's next frame, and the next output sample
    double phase = 0;       // of the counter at `frame`, in cycles, 0 <= phase < 1
    int divisor = BEEPER_MAX_DIVISOR;
    double step = 0;    // phase advance per sample at the current pitch
    bool muted = false; // pitch above the band: the square cannot be drawn, nothing sounds
    // The square as it will leave, sample by sample: its level plus the tails of the
    // band-limited steps around each switch.
    std::array<double, SYNTH_RING> ring{};

    // Events not yet played, in order.
    std::array<SynthEvent, SYNTH_QUEUE> queue{};
    std::int64_t tail = 0, head = 0;
    bool gate_on = false; // the beeper's state after the last event taken

    double gate_base = 0; // gate level left by ramps that have finished, 0 or 1
    std::array<SynthRamp, SYNTH_MAX_RAMPS> ramps{};
    int ramp_count = 0;

    double dc_in = 0, dc_out = 0; // DC blocker memory
};

// The top of the rendered band at a sample rate: nothing is rendered above it, so an alias
// would show there.
double synth_band_top(int sample_rate);

// A fresh renderer at the given rate: beeper silent at the lowest pitch, counter at phase 0.
SynthState synth_start(int sample_rate);

// The frame at which something happening `ms` milliseconds after the start falls.
double synth_frame_of(std::int64_t ms, int sample_rate);

// Hands the renderer its next event; events come in time order. False, and nothing kept,
// when its queue is full. An event for an instant already rendered takes effect at once.
bool synth_push(SynthState& s, const SynthEvent& ev);

// How many samples ahead of an event the renderer must have it.
int synth_lookahead(const SynthState& s);

// Renders the next `count` samples (-1..1) into `out`. Sample n sounds the counter's frame
// n - SYNTH_STEP_HALF.
void synth_render(SynthState& s, float* out, int count);

// A timeline rendered as it grows: each event is handed over as it happens, and every sample
// no later event can change goes out at once, so that rendering a long game holds a few
// buffers rather than the whole game's sound. The samples are those synth_render_timeline
// gives, for any chunk size.
class TimelineRenderer {
  public:
    // Receives the next `count` samples; false stops the rendering for good.
    using Sink = std::function<bool(const float* samples, std::size_t count)>;
    TimelineRenderer(int sample_rate, Sink sink, int chunk = 512);
    // The next event, in time order.
    void add(const BeeperEvent& event);
    // The rendering stops at `end_ms`, whatever comes after; known before the events, it
    // keeps those after it from being drawn at all.
    void end_at(std::int64_t end_ms);
    // Everything up to `end_ms`. False when the sink stopped the rendering.
    bool finish(std::int64_t end_ms);

  private:
    void render();
    void put(std::int64_t count);
    std::unique_ptr<SynthState> state_;
    Sink sink_;
    int sample_rate_;
    int chunk_;
    int ahead_;
    std::deque<SynthEvent> waiting_; // handed over, not yet in the renderer's queue
    std::int64_t done_ = 0;          // samples rendered
    std::int64_t total_ = -1;        // samples in all, once the end is known
    bool finished_ = false;          // no more events come
    bool stopped_ = false;
    std::array<float, 4096> buffer_{};
};

// The whole timeline from time 0 to `end_ms`, in buffers of `chunk` samples (any size gives
// the same samples).
std::vector<float> synth_render_timeline(const std::vector<BeeperEvent>& timeline,
                                         std::int64_t end_ms, int sample_rate, int chunk = 512);
