// The beeper through the page's audio output: the same synth as the sound device and the WAV
// writer, its samples handed to the page a little ahead of the output.
//
// Each event is placed a fixed latency after the moment the game sounded it, by the same
// schedule as the sound device (a phrase keeps its notes' exact offsets; phrases keep their
// rhythm while they land near their ideal place). The host pumps at every wait: it renders up
// to a little less than the latency ahead of the output, so that an event is always placed on
// a frame not yet rendered. Until the page has audio (a browser allows it only after the
// player's first key or click) the events pass unheard.
#pragma once

#include <cstdint>

#include "hosts/sound/schedule.h"
#include "hosts/sound/synth.h"
#include "platform/beeper.h"

// From the game sounding a note to its first sample entering the output.
constexpr double WEB_SOUND_LATENCY_S = 0.040;
// How far ahead of the output the samples are rendered: less than the latency by more than the
// synth's look-ahead, so that nothing is placed on a frame already rendered.
constexpr double WEB_SOUND_AHEAD_S = 0.034;
// Samples rendered at a time, and the most handed to the page in one message (more than a
// pump renders when the game keeps its pace).
constexpr int WEB_SOUND_CHUNK = 512;
constexpr int WEB_SOUND_RUN = 4 * WEB_SOUND_CHUNK;
// A pump that finds less than this due renders nothing yet: a wait's end and the next wait's
// start, a moment apart, would otherwise send a message of a few samples each.
constexpr double WEB_SOUND_LEAST_S = 0.004;

struct WebSound {
    bool live = false;
    SynthState synth;
    SoundSchedule schedule;
    double origin = 0; // the output frame on which the synth's frame 0 plays
    std::int64_t events = 0;
    std::int64_t late_events = 0; // came for a frame already rendered
    // From the game sounding a phrase to its first frame entering the output, in ms.
    std::int64_t phrases = 0;
    double latency_min_ms = 0, latency_max_ms = 0;
    bool silent = true; // the last chunk rendered was silence, and was not sent
};

// Below this a sample is silence: the chunks of it are not sent, and the output may rest.
constexpr float WEB_SOUND_SILENT = 1e-5F;

// Called at every wait: starts the output once the page has it, and renders ahead.
void web_sound_pump(WebSound& sound);

// Nothing sounds, and nothing is waiting to: the output has been sent silence's last chunk.
bool web_sound_quiet(const WebSound& sound);

// One beeper event, at the page's clock `call_ms` of the moment the game sounded it.
void web_sound_event(WebSound& sound, const BeeperEvent& event, double call_ms);
