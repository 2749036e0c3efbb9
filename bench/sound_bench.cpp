// The sound benchmark: every kind of note the game sounds, rendered and measured; what a
// buffer costs to render; and the latency from the game sounding a phrase to its first sample
// leaving the callback, live through SDL's disk driver and simulated over a long game.
//
// sound-bench [SECONDS]   (SECONDS of live playing through SDL_AUDIODRIVER=disk, default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "apps/help_and_version.h"
#include "bench/sound_measure.h"
#include "hosts/sound/schedule.h"
#include "hosts/sound/sound_device.h"
#include "hosts/sound/synth.h"

namespace {

using Timeline = std::vector<BeeperEvent>;

// One pitch held for ms milliseconds until the next step replaces it. An hz of 0 is allowed and
// still makes a sounding step, as the panic keys use it.
struct Step {
    int hz;
    int ms;
};

// A tune as the game plays it: steps, then the closing step (2000 Hz at once silenced).
struct Tune {
    std::string name;
    std::vector<Step> steps;
    int tail_ms = 0; // silence after the closing step
    bool closes = true;
};

// Appends to s, so repeats and sweeps can be chained into one tune; the error sound's 70 groups of
// two 2 ms steps come to 280 ms.
void repeat(std::vector<Step>& s, int times, std::vector<Step> group) {
    for (int i = 0; i < times; ++i) s.insert(s.end(), group.begin(), group.end());
}

// Both ends are sounded when the span is a multiple of by: 300 down to 100 by 5 at 20 ms gives 41
// steps, 820 ms. The direction comes from the order of from and to, so by must be positive in both
// cases or the loop would not end.
void sweep(std::vector<Step>& s, int from, int to, int by, int ms) {
    if (from <= to)
        for (int hz = from; hz <= to; hz += by) s.push_back({hz, ms});
    else
        for (int hz = from; hz >= to; hz -= by) s.push_back({hz, ms});
}

// The order matters to callers: render_cost takes entry 0 as the dense error sound, and live and
// simulated pick entries by index from seeded generators, so adding or moving a tune changes what
// they play.
std::vector<Tune> tunes() {
    std::vector<Tune> t;
    // The steps are taken by value, so the shared s is copied into the tune and can be cleared and
    // refilled for the next one.
    auto add = [&](std::string name, std::vector<Step> steps) {
        t.push_back({std::move(name), std::move(steps)});
    };
    std::vector<Step> s;
    repeat(s, 70, {{750, 2}, {1000, 2}});
    add("sound_error", s);
    add("sound_reward_1", {{1750, 200}, {1400, 300}});
    add("sound_reward_2", {{1750, 200}, {1400, 200}, {1750, 200}, {1400, 300}});
    add("sound_reward_3",
        {{1750, 200}, {1400, 200}, {1750, 200}, {1400, 200}, {1750, 200}, {1400, 300}});
    s.clear();
    // Even passes rise and odd ones fall, 126 steps of 2 ms each. The fifth pass rises and ends on
    // 1500 Hz, where the long fall to 200 Hz takes over.
    for (int i = 0; i < 5; ++i) i % 2 == 0 ? sweep(s, 500, 1500, 8, 2) : sweep(s, 1500, 500, 8, 2);
    sweep(s, 1500, 200, 2, 2);
    add("sound_black_hole", s);
    s.clear();
    sweep(s, 300, 100, 5, 20);
    add("sound_miss", s);
    add("sound_goodbye", {{415, 100}, {440, 100}, {830, 100}, {880, 100}});
    add("sound_jingle", {{2400, 100},
                         {2266, 100},
                         {2140, 100},
                         {2018, 100},
                         {1906, 100},
                         {1800, 100},
                         {1200, 100},
                         {1500, 100},
                         {2400, 100}});
    add("sound_accept", {{2600, 100}, {2800, 100}});
    add("sound_ready", {{1100, 100}, {1650, 100}, {2200, 100}});
    s.clear();
    sweep(s, 200, 250, 5, 20);
    add("sound_refuse", s);
    s.clear();
    repeat(s, 15, {{2200, 8}, {2250, 8}});
    add("sound_pass", s);
    s.clear();
    sweep(s, 500, 1500, 2, 2);
    add("sound_ask_quit", s);
    add("sound_usage", {{849, 150}, {900, 150}, {1125, 150}, {1350, 150}, {1800, 250}});
    add("sound_call_parent", {{1890, 150}, {1260, 250}});
    s.clear();
    repeat(s, 5, {{880, 25}, {1550, 25}, {1760, 25}});
    add("sound_panic", s);
    s.clear();
    repeat(s, 50, {{280, 5}, {1100, 5}});
    // Pushed directly because add has no way to pass a tail; the 200 ms only delay whatever the
    // caller puts after this tune.
    t.push_back({"sound_game_over", s, 200});
    add("spin stop tone", {{3000, 1000}});
    // Key tones of the panic page: code x 30 Hz and code x 45 Hz, the highest the game asks.
    add("panic keys 0, 255", {{0, 100}, {0, 100}, {255 * 30, 100}, {255 * 45, 100}});
    return t;
}

// The ball's ticks and the title's: tone, wait, silence, and the time to the next move.
Timeline ticks(std::int64_t& ms, int count, int tone_ms, int gap_ms, int first_hz, int hz) {
    Timeline t;
    for (int i = 0; i < count; ++i) {
        // The first tick and each 37th after it take first_hz: in a run of 60 those are ticks 0
        // and 37, in a run of 20 only tick 0.
        int f = i % 37 == 0 ? first_hz : hz;
        t.push_back({ms, true, f, beeper_divisor(f)});
        // The silence is written before the next tick's start, so tone_ms must not exceed gap_ms
        // or the events would go out of time order. The callers use 10 ms in 22 to 25, and 8 in
        // 80.
        t.push_back({ms + tone_ms, false, 0, beeper_divisor(f)});
        ms += gap_ms;
    }
    return t;
}

// Steps follow each other with no silence between them, so inside a tune the measurements see
// pitch changes and not gates. ms is the caller's running time: it comes in as the tune's start
// and is left where the next phrase may begin.
Timeline tune_timeline(const Tune& tune, std::int64_t& ms) {
    Timeline t;
    int divisor = BEEPER_MAX_DIVISOR;
    for (const Step& s : tune.steps) {
        divisor = beeper_divisor(s.hz);
        t.push_back({ms, true, s.hz, divisor});
        ms += s.ms;
    }
    t.push_back({ms, true, 2000, beeper_divisor(2000)});
    t.push_back({ms, false, 0, beeper_divisor(2000)});
    ms += tune.tail_ms;
    return t;
}

struct Figures {
    double length_error = 0; // samples, worst over measured note ends
    double pitch_error = 0;  // percent, worst over notes with three crossings or more
    double edge_error = 0;   // samples, worst miss of the ideal square's switches
    long unmatched = 0;
    int ends = 0, pitched = 0, notes = 0;
};

// Renders the timeline once and measures that sound in two independent ways, note by note and edge
// by edge. The timeline must hold at least one event, since its last one sets the length; the 50
// ms added leave room for the sound to die away.
Figures measure_timeline(const Timeline& t, int rate) {
    Figures f;
    std::int64_t end = t.back().time_ms + 50;
    std::vector<float> x = synth_render_timeline(t, end, rate);
    for (const measure::HeardNote& h : measure::hear_notes(x, t, rate, SYNTH_LEVEL)) {
        ++f.notes;
        // A negative start, end or pitch marks something hear_notes could not measure. Such values
        // are skipped, so they neither spoil the worst error nor count as measured ends; a note
        // with both ends measured adds two.
        if (h.start >= 0) {
            f.length_error = std::max(f.length_error, std::fabs(h.start - h.asked.start));
            ++f.ends;
        }
        if (h.end >= 0) {
            f.length_error = std::max(f.length_error, std::fabs(h.end - h.asked.end));
            ++f.ends;
        }
        // The pitch is held against what the divisor really gives, not the hertz asked for, so the
        // rounding of the divisor is not charged to the synth. A ratio of 1.001 reads as 0.1
        // percent.
        if (h.hz > 0) {
            f.pitch_error =
                std::max(f.pitch_error, 100 * std::fabs(h.hz / beeper_pitch(h.asked.divisor) - 1));
            ++f.pitched;
        }
    }
    // The 12 frame margin and the floor of a fifth of the level match those hear_notes uses at
    // gates, so both measurements leave out the same uncertain stretch.
    std::vector<double> ideal = measure::ideal_edges(t, rate, 12);
    std::vector<double> found =
        measure::zero_crossings(x, 0, static_cast<long>(x.size()), 0.2 * SYNTH_LEVEL);
    // With a reach of 2 frames, an edge whose crossing lies further off is counted as unmatched
    // and not in the worst miss, so edge_error cannot pass 2. The two figures have to be read
    // together.
    measure::EdgeMatch m = measure::match_edges(ideal, found, 2.0);
    f.edge_error = m.worst;
    f.unmatched = m.unmatched;
    return f;
}

void rendered_notes() {
    std::printf("Rendered notes: worst error of every kind of note the game sounds\n");
    std::printf("  length: note ends measured on the gate (silence) or at pitch changes;\n"
                "  pitch: from the zero crossings within each note of 1.5 periods or more;\n"
                "  edges: every switch of the ideal square against the sound's crossings.\n");
    for (int rate : {48000, 44100}) {
        std::printf("\n  %d Hz   %-20s %6s %9s %6s %10s %10s %8s\n", rate, "tune", "notes", "ends",
                    "len(sm)", "pitch(%)", "edges(sm)", "missed");
        // Starts afresh for each sample rate, so the WORST row covers one rate only. The errors
        // are kept as maxima, while the unmatched edges are added up.
        Figures all;
        auto report = [&](const std::string& name, const Timeline& t) {
            Figures f = measure_timeline(t, rate);
            std::printf("          %-20s %6d %9d %6.3f %10.5f %10.4f %8ld\n", name.c_str(), f.notes,
                        f.ends, f.length_error, f.pitch_error, f.edge_error, f.unmatched);
            all.length_error = std::max(all.length_error, f.length_error);
            all.pitch_error = std::max(all.pitch_error, f.pitch_error);
            all.edge_error = std::max(all.edge_error, f.edge_error);
            all.unmatched += f.unmatched;
        };
        for (const Tune& tune : tunes()) {
            // Each tune is rendered alone from 20 ms, 960 frames at 48 kHz. That silence keeps the
            // search around the first gate inside the buffer and a measured start well away from
            // the -1 that means none.
            std::int64_t ms = 20;
            report(tune.name, tune_timeline(tune, ms));
        }
        std::int64_t ms = 20;
        report("spin ticks", ticks(ms, 60, 10, 23, 1500, 3000));
        // ticks has moved ms on to 1400 (60 ticks of 23 ms after the first 20), so it is set back
        // before the next timeline.
        ms = 20;
        report("title ticks", ticks(ms, 20, 8, 80, 2000, 4999));
        std::printf("          %-20s %6s %9s %6.3f %10.5f %10.4f %8ld\n", "WORST", "", "",
                    all.length_error, all.pitch_error, all.edge_error, all.unmatched);
    }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void render_cost() {
    std::printf("\nRender cost per 512-frame buffer (10.7 ms of sound at 48 kHz)\n");
    struct Case {
        const char* name;
        Timeline t;
    };
    std::int64_t ms = 0;
    Tune error = tunes()[0];
    Timeline dense;
    // tune_timeline moves ms on by 280 each round, which ends the loop. The 33rd and last copy
    // starts at 8960 ms and ends at 9240, inside the ten seconds rendered below.
    while (ms < 9000) {
        Timeline one = tune_timeline(error, ms);
        dense.insert(dense.end(), one.begin(), one.end());
    }
    // The single tones have no closing event, so they sound through the whole render and the cost
    // is that of a steady note.
    Case cases[] = {{"silence", {}},
                    {"37.5 Hz tone", {{0, true, 0, BEEPER_MAX_DIVISOR}}},
                    {"1000 Hz tone", {{0, true, 1000, beeper_divisor(1000)}}},
                    {"11475 Hz tone", {{0, true, 11475, beeper_divisor(11475)}}},
                    {"sound_error over and over", dense}};
    for (Case& c : cases) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<float> x = synth_render_timeline(c.t, 10000, 48000, 512);
        double s = seconds_since(t0);
        double buffers = static_cast<double>(x.size()) / 512.0;
        double us = s / buffers * 1e6;
        // A buffer lasts 512 / 48000 s, about 10667 us, so a cost of 106.67 us would print as 1
        // percent.
        std::printf("  %-28s %8.2f us a buffer  (%.3f%% of real time)\n", c.name, us,
                    100 * us / (512.0 / 48000 * 1e6));
    }
}

// Plays tunes and ticks through the device in real time, as the game would: each event at
// its logical time on the steady clock.
void live(const char* driver, double seconds) {
    std::string file = "/tmp/q7-sound-bench.raw";
    // The driver and its output file are chosen through the environment, so both must be set
    // before the device opens. They are removed right after, whether or not it opened, so that
    // they do not carry over to later code.
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    bool opened = sound_device_open();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::printf("\nLive through SDL_AUDIODRIVER=%s for %.0f s: ", driver, seconds);
    if (!opened) {
        std::printf("no device opened (silent)\n");
        return;
    }
    std::vector<Tune> all = tunes();
    // A fixed seed gives the same choice of phrases and pauses on each run, which keeps runs
    // comparable.
    std::mt19937 random(7);
    auto t0 = std::chrono::steady_clock::now();
    std::int64_t ms = 100;
    // Only the start of a phrase is tested against the limit, so the last one may play on past it.
    // With ms starting at 100, a limit of 0.1 s or less plays nothing.
    while (static_cast<double>(ms) < seconds * 1000) {
        Timeline t;
        if (random() % 3 == 0) {
            t = ticks(ms, 40, 10, 22 + static_cast<int>(random() % 4), 1500, 3000);
        } else {
            t = tune_timeline(all[random() % all.size()], ms);
        }
        ms += 50 + static_cast<std::int64_t>(random() % 400); // the game thinks, a key waits
        for (const BeeperEvent& ev : t) {
            // Waiting for an absolute time, not for a span, keeps one late wake-up from delaying
            // all the events after it.
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(ev.time_ms));
            sound_device_event(ev);
        }
    }
    // The device is closed before its file is removed, because the disk driver writes there while
    // it is open.
    sound_device_close();
    std::remove(file.c_str());
    SoundDeviceStats st = sound_device_stats();
    std::printf("%d Hz, %d frames a buffer, %lld buffers\n", st.sample_rate, st.buffer_frames,
                static_cast<long long>(st.buffers));
    std::printf("  phrases %lld: latency min %.2f ms, mean %.2f ms, max %.2f ms\n",
                static_cast<long long>(st.phrases), st.latency_min_ms, st.latency_mean_ms,
                st.latency_max_ms);
    std::printf("  first 100 phrases %.2f ms, last 100 %.2f ms: drift %.2f ms\n",
                st.latency_first_ms, st.latency_last_ms, st.latency_last_ms - st.latency_first_ms);
    std::printf("  re-anchored %lld phrases, late events %lld, dropped %lld\n",
                static_cast<long long>(st.placed_anew), static_cast<long long>(st.late_events),
                static_cast<long long>(st.dropped_events));
}

// A long game on a virtual clock: the device's callbacks come every buffer of its own clock
// (off the game's by `ppm`, with jitter), the game sounds tunes and ticks with pauses between
// them, and each phrase's latency is taken when its first sample leaves.
void simulated(double hours, double ppm) {
    const int rate = 48000, frames = 480;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(0.0, 0.002), late_call(0.0, 0.0005);
    // A positive ppm makes the device fast and its buffers shorter: at +1000 ppm a buffer takes
    // about 9.990 ms and not 10, at -5000 about 10.050.
    double period = frames / (rate * (1 + ppm * 1e-6)); // wall seconds a buffer
    // Multiplying from k, not adding up periods, keeps rounding errors from piling up over more
    // than a million buffers and passing for drift.
    auto callback_time = [&](std::int64_t k) { return static_cast<double>(k) * period; };
    SoundClock clock;
    SoundSchedule schedule = schedule_start(rate, frames);
    std::vector<Tune> all = tunes();
    // The game's events, as (call time, event).
    std::vector<std::pair<double, BeeperEvent>> calls;
    std::int64_t ms = 100;
    double end_s = hours * 3600;
    while (static_cast<double>(ms) < end_s * 1000) {
        Timeline t = random() % 3 == 0
                         ? ticks(ms, 40, 10, 22 + static_cast<int>(random() % 4), 1500, 3000)
                         : tune_timeline(all[random() % all.size()], ms);
        ms += 50 + static_cast<std::int64_t>(random() % 3000);
        for (const BeeperEvent& ev : t)
            calls.push_back({static_cast<double>(ev.time_ms) / 1000 + late_call(random), ev});
    }
    struct Pending {
        double frame, call;
    };
    // Phrases already placed whose first sample has not left yet; they may wait here over several
    // buffers.
    std::vector<Pending> pending;
    double first_sum = 0, last_sum = 0, max_latency = 0, min_latency = 1e9;
    double first_n = 0, last_n = 0;
    long phrases = 0;
    std::size_t next = 0;
    // The extra second gives a phrase called just before the end time to leave and be counted.
    for (std::int64_t k = 0; callback_time(k) < end_s + 1; ++k) {
        // The jitter stays below 2 ms against a period of about 10, so callbacks cannot change
        // order.
        double wall = callback_time(k) + jitter(random);
        std::int64_t first = k * frames;
        // The clock learns of this buffer before any event is placed, since schedule_event works
        // from it.
        sound_clock_tick(clock, wall, first, frames, rate);
        // Takes calls by index and stops at the first one not yet made at this callback. Events of
        // the same millisecond can draw call times in reverse order, and this still places a
        // tune's closing tone before its silence.
        while (next < calls.size() && calls[next].first <= wall) {
            Placement p = schedule_event(schedule, clock, calls[next].second, calls[next].first,
                                         static_cast<double>(first + 1));
            if (p.phrase_start) pending.push_back({p.frame + SYNTH_STEP_HALF, calls[next].first});
            ++next;
        }
        double leave = wall + 0.0002; // the callback's own work
        // The predicate also does the measuring: it is run once for each waiting phrase, keeps
        // those that belong to later buffers, and records and drops those leaving in this one.
        std::erase_if(pending, [&](const Pending& p) {
            if (p.frame >= static_cast<double>(first + frames)) return false;
            // A call at 1.0000 s, met by a callback at 1.0090 and placed 96 frames into its
            // buffer, leaves at 1.0092 + 0.0020 and so scores 11.2 ms. A frame before the buffer
            // counts as leaving at its start.
            double latency =
                (leave + std::max(0.0, p.frame - static_cast<double>(first)) / rate - p.call) *
                1000;
            max_latency = std::max(max_latency, latency);
            min_latency = std::min(min_latency, latency);
            ++phrases;
            // Drift compares the first and last 600 s by call time. The run must be well over ten
            // minutes long, or the second window gets no phrases and its mean divides by zero; the
            // 4 hours used here keep the windows far apart.
            if (p.call < 600) {
                first_sum += latency;
                ++first_n;
            } else if (p.call > end_s - 600) {
                last_sum += latency;
                ++last_n;
            }
            return true;
        });
    }
    std::printf("  %.0f h, device clock %+5.0f ppm: %ld phrases, latency %.2f..%.2f ms, "
                "first 10 min %.2f ms, last 10 min %.2f ms (drift %.3f ms); re-anchored %lld, "
                "late events %lld\n",
                hours, ppm, phrases, min_latency, max_latency, first_sum / first_n,
                last_sum / last_n, last_sum / last_n - first_sum / first_n,
                static_cast<long long>(schedule.placed_anew),
                static_cast<long long>(schedule.late));
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(
            argc, argv, "sound-bench",
            "usage: sound-bench [SECONDS]\n"
            "Every kind of note the game sounds rendered and measured, the render cost, and the "
            "latency\n"
            "of a phrase, live through SDL's disk driver for SECONDS (20) and simulated.\n",
            answered))
        return answered;
    // Text that is not a number reads as 0, which opens the device but plays no phrase.
    double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    rendered_notes();
    render_cost();
    std::printf("\nSimulated long games (virtual clock, callback jitter 0..2 ms, game calls "
                "0..0.5 ms late, 480-frame buffers)\n");
    // Nothing sleeps in these runs, so each 4 hour game takes only the time to compute it. Clocks
    // fast, slow and exact show whether latency stays level when the device drifts from the game.
    for (double ppm : {0.0, 100.0, -100.0, 1000.0, -5000.0}) simulated(4, ppm);
    live("disk", seconds);
    live("dummy", 1); // asked for silence: no device
    return 0;
}
