#include "hosts/web/web_sound.h"

#include <algorithm>
#include <cmath>

#include "hosts/web/web_bridge.h"

namespace {

// The output's clock at this moment, in the form the schedule reads: frame `frame` plays at
// `now` seconds, and frames pass at the output's nominal rate.
// Frames count from where the synth started on the output.
SoundClock output_clock(const WebSound& sound) {
    const int rate = sound.synth.sample_rate;
    double at_ms = 0;
    double frame = web_audio_frame_now(&at_ms) - sound.origin;
    SoundClock clock;
    clock.started = true;
    clock.frame = static_cast<std::int64_t>(std::floor(frame));
    clock.now = at_ms / 1000.0 - (frame - std::floor(frame)) / rate;
    clock.frames = rate;
    clock.period = 1.0;
    return clock;
}

} // namespace

void web_sound_pump(WebSound& sound) {
    if (!sound.live) {
        int rate = web_audio_rate();
        if (rate <= 0) return;
        sound.live = true;
        sound.synth = synth_start(rate);
        sound.schedule = schedule_start(rate, WEB_SOUND_CHUNK);
        sound.schedule.latency_s = WEB_SOUND_LATENCY_S;
        // The synth's first frame is the one the output plays now.
        double at_ms = 0;
        sound.origin = std::floor(web_audio_frame_now(&at_ms));
    }
    const int rate = sound.synth.sample_rate;
    double at_ms = 0;
    double playing = web_audio_frame_now(&at_ms) - sound.origin;
    auto until = static_cast<std::int64_t>(std::floor(playing + WEB_SOUND_AHEAD_S * rate));
    if (static_cast<double>(until - sound.synth.frame) < WEB_SOUND_LEAST_S * rate) return;
    // The chunks that sound, in one run of frames, go to the page in one message: a pump
    // renders about one wait's worth, so that is one message a wait.
    float run[WEB_SOUND_RUN];
    int run_count = 0;
    std::int64_t run_first = 0;
    auto send_run = [&] {
        if (run_count > 0)
            web_audio_push(run, run_count, sound.origin + static_cast<double>(run_first));
        run_count = 0;
    };
    while (sound.synth.frame < until) {
        const std::int64_t first = sound.synth.frame;
        const int count = static_cast<int>(std::min<std::int64_t>(WEB_SOUND_CHUNK, until - first));
        if (run_count + count > WEB_SOUND_RUN) send_run();
        float* samples = run + run_count;
        synth_render(sound.synth, samples, count);
        // Silence is what the output plays where nothing came: it is not sent, and the output
        // rests after a while of it.
        sound.silent = std::all_of(samples, samples + count,
                                   [](float v) { return std::fabs(v) < WEB_SOUND_SILENT; });
        // After a stall (a tab in the background) what is already past is rendered, for the
        // synth's sake, but not sent.
        if (sound.silent || static_cast<double>(first + count) <= playing) {
            send_run();
            continue;
        }
        if (run_count == 0) run_first = first;
        run_count += count;
    }
    send_run();
}

bool web_sound_quiet(const WebSound& sound) {
    const SynthState& s = sound.synth;
    return !sound.live || (sound.silent && !s.gate_on && s.tail == s.head && s.ramp_count == 0);
}

void web_sound_event(WebSound& sound, const BeeperEvent& event, double call_ms) {
    if (!sound.live) return;
    web_audio_wake();
    SoundClock clock = output_clock(sound);
    double earliest = static_cast<double>(sound.synth.frame) + synth_lookahead(sound.synth);
    Placement placed = schedule_event(sound.schedule, clock, event, call_ms / 1000.0, earliest);
    const double frame = std::max(placed.frame, earliest);
    ++sound.events;
    if (placed.frame < earliest) ++sound.late_events;
    if (placed.phrase_start) {
        double latency_ms =
            (frame - sound_clock_frame_at(clock, call_ms / 1000.0)) * 1000.0 / clock.frames;
        if (sound.phrases == 0 || latency_ms < sound.latency_min_ms)
            sound.latency_min_ms = latency_ms;
        if (sound.phrases == 0 || latency_ms > sound.latency_max_ms)
            sound.latency_max_ms = latency_ms;
        ++sound.phrases;
    }
    synth_push(sound.synth, {frame, event.on, event.divisor});
}
