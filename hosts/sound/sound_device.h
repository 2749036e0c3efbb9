// The beeper through the speakers: the timeline played live by SDL's audio subsystem.
//
// The game thread hands over each event as it happens; the audio thread places it a fixed
// latency later on the device's sample grid and renders it with the same synth as the WAV
// writer. Where no device can be opened the game simply runs silent.
#pragma once

#include <cstdint>

#include "platform/beeper.h"

// Opens the default output (SDL_AUDIODRIVER chooses the driver, as SDL documents), mono, at
// 48 kHz when the device allows, and fades in. False, without a word on the terminal, when
// there is no device; the other calls then do nothing.
bool sound_device_open();
// The same without waiting: the device is opened on a thread of its own while the game goes
// on, and what the game sounds meanwhile plays as soon as it is open (late, where opening took
// longer than the sound's latency). Where no device comes, the events are passed over. True
// once begun; the signals this thread holds stay held on the threads started for the sound.
bool sound_device_open_soon();

// One beeper event, on the game thread, at the moment the game sounds it.
void sound_device_event(const BeeperEvent& ev);

// From now on each event is placed by its logical time on the host's grid of deadlines, not by
// the moment it is handed over: `origin_s` is where logical time 0 lies on the steady clock
// (std::chrono::steady_clock, in seconds). The beeper then keeps in step with the screen
// however late the game thread wakes.
void sound_device_follow_grid(double origin_s);

// Lets the events already handed over play out, fades out and closes the device.
void sound_device_close();

// What the device did while it was open, for the benchmark: read after sound_device_close.
struct SoundDeviceStats {
    int sample_rate = 0;
    int buffer_frames = 0;
    std::int64_t buffers = 0;
    std::int64_t phrases = 0;  // phrases whose first sample left the callback
    double latency_min_ms = 0; // from the game sounding a phrase to its first sample
    double latency_max_ms = 0; //   leaving the callback
    double latency_mean_ms = 0;
    double latency_first_ms = 0;  // mean over the first and the last 100 phrases:
    double latency_last_ms = 0;   //   their difference is the drift
    std::int64_t placed_anew = 0; // phrases re-anchored to their ideal place
    std::int64_t late_events = 0; // events that came after their place had been played
    std::int64_t dropped_events = 0;
};
SoundDeviceStats sound_device_stats();
