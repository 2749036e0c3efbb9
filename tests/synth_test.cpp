// The beeper's sound as rendered: pitch, note lengths, aliasing, clicks, buffering, WAV files
// and the live device's quiet failure. Timelines are built by hand, as the game stamps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/sound_measure.h"
#include "hosts/sound/sound_device.h"
#include "hosts/sound/synth.h"
#include "hosts/sound/wav.h"

namespace {

using Timeline = std::vector<BeeperEvent>;

constexpr double LEVEL = SYNTH_LEVEL;

void tone_at(Timeline& t, std::int64_t ms, int hz) {
    t.push_back({ms, true, hz, beeper_divisor(hz)});
}

void silence_at(Timeline& t, std::int64_t ms) {
    int divisor = t.empty() ? BEEPER_MAX_DIVISOR : t.back().divisor;
    t.push_back({ms, false, 0, divisor});
}

// The closing step of every tune: 2000 Hz and at once silence.
void end_sound_at(Timeline& t, std::int64_t ms) {
    tone_at(t, ms, 2000);
    silence_at(t, ms);
}

// 70 times 750 Hz for 2 ms and 1000 Hz for 2 ms.
Timeline error_tune(std::int64_t start) {
    Timeline t;
    std::int64_t ms = start;
    for (int i = 0; i < 70; ++i) {
        tone_at(t, ms, 750);
        tone_at(t, ms + 2, 1000);
        ms += 4;
    }
    end_sound_at(t, ms);
    return t;
}

// The ball's ticks: 10 ms of 1500 Hz on cell 0 and 3000 Hz elsewhere, a move every 22 ms and
// a little more for the screen.
Timeline spin_ticks(std::int64_t start, int moves) {
    Timeline t;
    std::int64_t ms = start;
    for (int cell = 0; cell < moves; ++cell) {
        tone_at(t, ms, cell % 37 == 0 ? 1500 : 3000);
        silence_at(t, ms + 10);
        ms += 22 + cell % 3;
    }
    return t;
}

// 500 Hz up to 1500 Hz by 2, 2 ms a step, then the closing step.
Timeline ask_quit_sweep(std::int64_t start) {
    Timeline t;
    std::int64_t ms = start;
    for (int hz = 500; hz <= 1500; hz += 2, ms += 2) tone_at(t, ms, hz);
    end_sound_at(t, ms);
    return t;
}

std::int64_t end_of(const Timeline& t) {
    return t.back().time_ms + 20;
}

// Every zero crossing where the timeline says the square switches, and none elsewhere.
void expect_edges_on_time(const std::vector<float>& x, const Timeline& t, int rate) {
    std::vector<double> ideal = measure::ideal_edges(t, rate, 12);
    std::vector<double> found =
        measure::zero_crossings(x, 0, static_cast<long>(x.size()), 0.2 * LEVEL);
    measure::EdgeMatch m = measure::match_edges(ideal, found, 2.0);
    EXPECT_GT(m.edges, 0);
    EXPECT_EQ(m.unmatched, 0);
    // A note one sample too long or short would shift every later edge by a quarter sample
    // or more; a pitch off by 0.01% would drift them further over the tune.
    EXPECT_LT(m.worst, 0.05) << "edges off by up to " << m.worst << " samples";
}

// Every note measurable by its envelope or its phase lines has its exact length.
void expect_note_lengths(const std::vector<float>& x, const Timeline& t, int rate, int at_least) {
    int measured = 0;
    for (const measure::HeardNote& h : measure::hear_notes(x, t, rate, LEVEL)) {
        if (h.start >= 0) {
            EXPECT_NEAR(h.start, h.asked.start, 1.0) << "note at " << h.asked.start;
            ++measured;
        }
        if (h.end >= 0) {
            EXPECT_NEAR(h.end, h.asked.end, 1.0) << "note at " << h.asked.start;
            ++measured;
        }
    }
    EXPECT_GE(measured, at_least);
}

// Nothing in the sound above the synth's band, where a naive square's aliases would land.
void expect_no_aliases(const std::vector<float>& x, int rate) {
    std::size_t n = 1 << 15;
    double total = 0, above = 0;
    for (std::size_t start = 0; start == 0 || start + n / 2 < x.size(); start += n / 2) {
        std::vector<double> p = measure::power_spectrum(x, start, n);
        total += measure::band_power(p, 0, rate / 2.0 + 1, rate);
        above += measure::band_power(p, synth_band_top(rate) + 500, rate / 2.0 + 1, rate);
    }
    EXPECT_LT(measure::decibels(above / total), -60.0);
}

// ---- Steady tones ----

struct ToneCase {
    int hz; // as the game asks for it; 0 sounds the lowest pitch
    int rate;
};

class SteadyTone : public testing::TestWithParam<ToneCase> {};

TEST_P(SteadyTone, HasTheBeepersPitchAndNoAliases) {
    ToneCase c = GetParam();
    int divisor = beeper_divisor(c.hz);
    double expected = beeper_pitch(divisor);
    Timeline t;
    tone_at(t, 0, c.hz);
    std::size_t fft_size = 1 << 16;
    auto settle = static_cast<std::size_t>(0.3 * c.rate); // past the DC blocker's settling
    std::int64_t ms = static_cast<std::int64_t>((settle + fft_size) * 1000 / c.rate) + 10;
    std::vector<float> x = synth_render_timeline(t, ms, c.rate);

    std::vector<double> crossings = measure::zero_crossings(
        x, static_cast<long>(settle), static_cast<long>(settle) + c.rate, 0.2 * LEVEL);
    ASSERT_GE(crossings.size(), 40u);
    double hz = measure::pitch_of(crossings, c.rate);
    EXPECT_NEAR(hz / expected - 1.0, 0.0, 1e-4) << "measured " << hz << " Hz, want " << expected;

    // Aliases: everything but the square's odd harmonics lies 60 dB under the fundamental.
    std::vector<double> p = measure::power_spectrum(x, settle, fft_size);
    double bin_hz = static_cast<double>(c.rate) / static_cast<double>(fft_size);
    auto fundamental = static_cast<std::size_t>(std::lround(expected / bin_hz));
    double peak = 0;
    for (std::size_t i = fundamental - 4; i <= fundamental + 4; ++i) peak = std::max(peak, p[i]);
    double worst = 0, worst_hz = 0;
    for (std::size_t i = 8; i < p.size(); ++i) {
        double f = static_cast<double>(i) * bin_hz;
        double k = std::round((f / expected - 1.0) / 2.0) * 2.0 + 1.0; // nearest odd harmonic
        if (std::fabs(f - k * expected) <= 6 * bin_hz) continue;
        if (p[i] > worst) {
            worst = p[i];
            worst_hz = f;
        }
    }
    EXPECT_LT(measure::decibels(worst / peak), -60.0) << "strongest stray at " << worst_hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    LowestToHighest, SteadyTone,
    testing::Values(ToneCase{0, 48000}, ToneCase{38, 48000}, ToneCase{100, 48000},
                    ToneCase{200, 48000}, ToneCase{440, 48000}, ToneCase{750, 48000},
                    ToneCase{1000, 48000}, ToneCase{1500, 48000}, ToneCase{3000, 48000},
                    ToneCase{4999, 48000}, ToneCase{8000, 48000}, ToneCase{11475, 48000},
                    ToneCase{0, 44100}, ToneCase{849, 44100}, ToneCase{3000, 44100},
                    ToneCase{11475, 44100}),
    [](const testing::TestParamInfo<ToneCase>& tone) {
        return std::to_string(tone.param.hz) + "Hz_at_" + std::to_string(tone.param.rate);
    });

// ---- The game's short notes ----

TEST(ShortNotes, ErrorTunesTwoMillisecondNotes) {
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        Timeline t = error_tune(10);
        std::vector<float> x = synth_render_timeline(t, end_of(t), rate);
        expect_edges_on_time(x, t, rate);
        // 139 pitch changes, each measured from the phase lines either side.
        expect_note_lengths(x, t, rate, 2 * 139);
        for (const measure::HeardNote& h : measure::hear_notes(x, t, rate, LEVEL)) {
            if (h.hz < 0) continue;
            EXPECT_NEAR(h.hz / beeper_pitch(h.asked.divisor) - 1.0, 0.0, 1e-3);
        }
        expect_no_aliases(x, rate);
    }
}

TEST(ShortNotes, SpinTicksAreTenMillisecondsEach) {
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        Timeline t = spin_ticks(5, 40);
        std::vector<float> x = synth_render_timeline(t, end_of(t), rate);
        expect_edges_on_time(x, t, rate);
        expect_note_lengths(x, t, rate, 2 * 40); // both ends of every tick
        for (const measure::HeardNote& h : measure::hear_notes(x, t, rate, LEVEL)) {
            ASSERT_GT(h.hz, 0);
            EXPECT_NEAR(h.hz / beeper_pitch(h.asked.divisor) - 1.0, 0.0, 1e-4);
        }
        expect_no_aliases(x, rate);
    }
}

TEST(ShortNotes, TwoMillisecondSweepKeepsItsLengthAndPitch) {
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        Timeline t = ask_quit_sweep(10);
        std::vector<float> x = synth_render_timeline(t, end_of(t), rate);
        expect_edges_on_time(x, t, rate);
        // The sweep as a whole, 1002 ms from its first step to its silence.
        double start = measure::frame_of(10, rate), end = measure::frame_of(1012, rate);
        double onset = measure::gate_crossing(x, start, 500, rate, true);
        double offset = measure::gate_crossing(x, end, 1500, rate, false);
        EXPECT_NEAR(onset, start, 1.0);
        EXPECT_NEAR(offset, end, 1.0);
        expect_no_aliases(x, rate);
    }
}

TEST(ShortNotes, ClosingStepSoundsNothing) {
    // A tone at once silenced has no length: nothing may be heard of it.
    Timeline t;
    end_sound_at(t, 10);
    std::vector<float> x = synth_render_timeline(t, 30, 48000);
    for (float v : x) ASSERT_EQ(v, 0.0f);
}

// ---- Transitions without clicks ----

struct Transition {
    int from_hz;
    int to_hz; // 0: silence
};

// Power above the synth's band around frame `at`, relative to the sound's power there: a click
// is a jump, and a jump spreads over every frequency.
double splatter_db(const std::vector<float>& x, double at) {
    std::size_t n = 512;
    auto start = static_cast<std::size_t>(at) - n / 2;
    std::vector<double> p = measure::power_spectrum(x, start, n);
    std::vector<double> before = measure::power_spectrum(x, start - n, n);
    return measure::decibels(measure::band_power(p, synth_band_top(48000) + 500, 24001, 48000) /
                             measure::band_power(before, 0, 24001, 48000));
}

TEST(Transitions, StopAndPitchChangeDoNotClick) {
    const Transition cases[] = {{200, 0},   {440, 0},    {1234, 0},   {3000, 0},   {8000, 0},
                                {11475, 0}, {750, 1000}, {1000, 750}, {440, 8000}, {3000, 37}};
    for (Transition c : cases) {
        for (std::int64_t stop = 100; stop < 116; ++stop) { // the stop at many phases
            SCOPED_TRACE(std::to_string(c.from_hz) + " -> " + std::to_string(c.to_hz) + " at " +
                         std::to_string(stop));
            Timeline t;
            tone_at(t, 10, c.from_hz);
            if (c.to_hz)
                tone_at(t, stop, c.to_hz);
            else
                silence_at(t, stop);
            std::vector<float> x = synth_render_timeline(t, stop + 40, 48000);
            double at = measure::frame_of(stop, 48000);
            EXPECT_LT(splatter_db(x, at), -60.0);
            if (!c.to_hz) {
                // The gate closes within a few samples; what follows is the DC blocker's
                // small, smooth tail.
                for (std::size_t n = static_cast<std::size_t>(at) + 10; n < x.size(); ++n) {
                    ASSERT_LT(std::fabs(x[n]), 0.1 * LEVEL) << "at " << n;
                    ASSERT_LT(std::fabs(x[n] - x[n - 1]), 0.001 * LEVEL) << "at " << n;
                }
            }
        }
    }
}

TEST(Transitions, AHardStopWouldBeCaughtAsAClick) {
    // The measure itself: the same tone cut off dead between two samples splatters.
    Timeline t;
    tone_at(t, 10, 1234);
    std::vector<float> x = synth_render_timeline(t, 140, 48000);
    auto at = static_cast<std::size_t>(measure::frame_of(100, 48000));
    std::fill(x.begin() + static_cast<long>(at), x.end(), 0.0f);
    EXPECT_GT(splatter_db(x, static_cast<double>(at)), -50.0);
}

// ---- Rendering in buffers ----

TEST(Buffers, AnyBufferSizeGivesTheSameSamples) {
    Timeline t = error_tune(3);
    for (const BeeperEvent& ev : spin_ticks(300, 30)) t.push_back(ev);
    for (const BeeperEvent& ev : ask_quit_sweep(1000)) t.push_back(ev);
    tone_at(t, 2100, 0);
    silence_at(t, 2150);
    for (int rate : {48000, 44100}) {
        std::vector<float> whole = synth_render_timeline(t, 2200, rate, 1 << 30);
        for (int chunk : {512, 1, 37, 480, 4096}) {
            std::vector<float> parts = synth_render_timeline(t, 2200, rate, chunk);
            ASSERT_EQ(parts.size(), whole.size());
            EXPECT_TRUE(parts == whole) << "chunks of " << chunk << " at " << rate;
        }
    }
}

TEST(Buffers, EventsBeyondTheQueueWaitTheirTurn) {
    // More events within one buffer than the synth's queue holds (nothing in the game does
    // this) still render, and alike in any buffer size.
    Timeline t;
    for (int i = 0; i < 3 * SYNTH_QUEUE; ++i) tone_at(t, 10, 500 + i % 1000);
    tone_at(t, 20, 1000);
    silence_at(t, 40);
    std::vector<float> whole = synth_render_timeline(t, 60, 48000, 1 << 30);
    std::vector<float> parts = synth_render_timeline(t, 60, 48000, 512);
    EXPECT_TRUE(parts == whole);
    std::vector<double> c = measure::zero_crossings(whole, 1200, 1800, 0.2 * LEVEL);
    EXPECT_NEAR(measure::pitch_of(c, 48000), beeper_pitch(beeper_divisor(1000)), 1.0);
}

// ---- WAV files ----

std::string temp_path(const char* name) {
    return std::string(Q7_BINARY_DIR) + "/" + name;
}

std::uint32_t u32_at(const std::string& b, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 3])) << 24;
}

std::uint32_t u16_at(const std::string& b, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8;
}

TEST(Wav, HoldsTheRenderedTimeline) {
    Timeline t = error_tune(10);
    for (int rate : {48000, 44100}) {
        std::string path = temp_path("synth_test.wav");
        ASSERT_TRUE(write_wav_file(path.c_str(), t, 300, rate));
        std::ifstream in(path, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t frames = static_cast<std::size_t>(300) * static_cast<std::size_t>(rate) / 1000;
        ASSERT_EQ(b.size(), 44 + 2 * frames);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(u32_at(b, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32_at(b, 16), 16u); // fmt chunk
        EXPECT_EQ(u16_at(b, 20), 1u);  // PCM
        EXPECT_EQ(u16_at(b, 22), 1u);  // mono
        EXPECT_EQ(u32_at(b, 24), static_cast<std::uint32_t>(rate));
        EXPECT_EQ(u32_at(b, 28), static_cast<std::uint32_t>(2 * rate));
        EXPECT_EQ(u16_at(b, 32), 2u);  // bytes a frame
        EXPECT_EQ(u16_at(b, 34), 16u); // bits a sample
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(u32_at(b, 40), 2 * frames);
        std::vector<float> x = synth_render_timeline(t, 300, rate);
        for (std::size_t i = 0; i < frames; ++i) {
            auto v = static_cast<std::int16_t>(u16_at(b, 44 + 2 * i));
            ASSERT_EQ(v, std::lround(x[i] * 32767.0)) << "sample " << i;
        }
        std::remove(path.c_str());
    }
}

TEST(Wav, ReportsFilesThatCannotBeWritten) {
    Timeline t = error_tune(0);
    EXPECT_FALSE(write_wav_file(temp_path("no/such/dir/x.wav").c_str(), t, 300));
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(write_wav_file("/dev/full", t, 300));
    }
    EXPECT_FALSE(write_wav_file(temp_path("rate.wav").c_str(), t, 300, 0));
}

TEST(Wav, EmptyTimelineIsSilence) {
    std::string path = temp_path("silent.wav");
    ASSERT_TRUE(write_wav_file(path.c_str(), {}, 100));
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 44u + 2 * 4800);
    EXPECT_EQ(b.find_first_not_of('\0', 44), std::string::npos);
    std::remove(path.c_str());
}

// A game's sound is written while the game runs: each event settles the samples before it,
// which leave at once, so that no more than a buffer's worth ever waits, however long the
// game; and the samples are those of rendering the whole timeline at its end.
TEST(Wav, TheSoundLeavesAsTheGameGoesAndIsTheWholeRendering) {
    Timeline t = spin_ticks(100, 3000); // more than a minute of the ball
    for (const BeeperEvent& ev : error_tune(t.back().time_ms + 50)) t.push_back(ev);
    const std::int64_t end = end_of(t);
    for (int chunk : {512, 1, 4096}) {
        SCOPED_TRACE(chunk);
        std::vector<float> out;
        TimelineRenderer renderer(
            48000,
            [&out](const float* samples, std::size_t count) {
                out.insert(out.end(), samples, samples + count);
                return true;
            },
            chunk);
        double most_waiting = 0;
        for (const BeeperEvent& ev : t) {
            renderer.add(ev);
            most_waiting = std::max(most_waiting, synth_frame_of(ev.time_ms, 48000) -
                                                      static_cast<double>(out.size()));
        }
        EXPECT_LE(most_waiting, chunk + 2 * SYNTH_STEP_HALF + 1);
        ASSERT_TRUE(renderer.finish(end));
        EXPECT_TRUE(out == synth_render_timeline(t, end, 48000, chunk));
    }
}

// A sound longer than the file may hold is refused when it gets there: nothing past the limit
// is written, what was at the path stays, and no temporary file is left beside it.
TEST(Wav, ASoundPastTheLimitIsRefusedBeforeItIsWritten) {
    const Timeline t = error_tune(10);
    const std::uint64_t whole = 2 * 300 * 48; // 300 ms at 48 kHz, in bytes
    struct Case {
        std::uint64_t limit;
        bool written;
    };
    const Case cases[] = {{whole, true}, {whole - 2, false}, {8192, false}, {0, false}};
    const std::string folder = temp_path("wav_limit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/out.wav";
        std::ofstream(path) << "an older file";
        WavWriter wav(48000, c.limit);
        ASSERT_TRUE(wav.open(path));
        for (const BeeperEvent& ev : t) {
            wav.add(ev);
            EXPECT_LE(wav.data_bytes(), c.limit);
        }
        EXPECT_EQ(wav.finish(300), c.written);
        EXPECT_LE(wav.data_bytes(), c.limit);
        std::ifstream in(path, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.written) {
            EXPECT_EQ(b.size(), 44 + whole);
            EXPECT_EQ(wav.error(), "");
        } else {
            EXPECT_EQ(b, "an older file");
            EXPECT_EQ(wav.error(), "the sound is too long for a WAV file");
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"out.wav"});
    }
    std::filesystem::remove_all(folder);
}

// ---- The live device ----

// Runs `f` with standard error caught in a file; returns what was written there.
template <class F>
std::string stderr_of(F f) {
    std::string path = temp_path("stderr.txt");
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return text;
}

TEST(Device, WithoutADeviceTheGameRunsSilentAndQuiet) {
    for (const char* driver : {"dummy", "no-such-driver", "alsa", "pulseaudio", "pipewire"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        bool opened = true;
        std::string said = stderr_of([&] {
            opened = sound_device_open();
            if (opened) return; // a real device on this machine: nothing more to see here
            sound_device_event({0, true, 1000, beeper_divisor(1000)});
            sound_device_event({10, false, 0, beeper_divisor(1000)});
            sound_device_close();
        });
        if (opened) sound_device_close();
        unsetenv("SDL_AUDIODRIVER");
        if (std::string(driver) == "dummy") {
            EXPECT_FALSE(opened); // asked for silence
        }
        if (!opened) {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(Device, DiskDriverPlaysAPhraseWithExactNoteLengths) {
    std::string path = temp_path("disk_audio.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    bool opened = sound_device_open();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (!opened) GTEST_SKIP() << "SDL has no disk audio driver here";
    // A phrase of 50 ms of 1000 Hz, 30 ms of 750 Hz, silence, stamped on a grid that starts
    // now and handed over at once: the device places every event by its logical time, so what
    // is heard is the timeline to the sample however the threads are scheduled. (How late a
    // phrase may start is the schedule's to bound, and its tests hold it to that.)
    // Well after the device's fade-in, however slowly it runs: once it has written 100 ms of
    // samples (its fade-in is 10 ms). A wait of wall time is not enough on a busy machine:
    // a device that has not begun by the phrase places it at its first frames, inside the
    // fade, and the first note's onset is heard a sample off.
    struct stat written {};
    for (int i = 0; i < 30000 && (stat(path.c_str(), &written) != 0 ||
                                  written.st_size < static_cast<off_t>(4800 * sizeof(float)));
         ++i)
        usleep(1000);
    if (written.st_size < static_cast<off_t>(4800 * sizeof(float))) {
        sound_device_close();
        std::remove(path.c_str());
        GTEST_SKIP() << "SDL's disk driver wrote no sound within 30 s";
    }
    sound_device_follow_grid(
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    sound_device_event({0, true, 1000, beeper_divisor(1000)});
    sound_device_event({50, true, 750, beeper_divisor(750)});
    sound_device_event({80, false, 0, beeper_divisor(750)});
    sound_device_close();
    SoundDeviceStats st = sound_device_stats();

    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // Only a thread held up for longer than the latency between two calls a microsecond apart
    // could make an event late; the notes are then not the test's to measure.
    if (st.late_events > 0) GTEST_SKIP() << "the test thread was held up past the latency";
    std::vector<float> x(b.size() / sizeof(float));
    std::memcpy(x.data(), b.data(), x.size() * sizeof(float));
    // After the device closed there is silence: a device that ran behind the game (as on a
    // busy machine) closes soon after the phrase, and the measures below look past its end.
    x.resize(x.size() + 4800, 0.0f);
    ASSERT_EQ(st.sample_rate, 48000);
    // Find the phrase: its onset on the 1000 Hz envelope, its end on the 750 Hz one, and the
    // pitch change where the phase lines meet.
    std::vector<double> env = measure::envelope(x, 1000, 48000);
    auto peak = std::max_element(env.begin(), env.end());
    ASSERT_GT(*peak, 0.5 * LEVEL);
    double onset = measure::crossing_near(env, 0.5 * *peak,
                                          static_cast<double>(peak - env.begin()) - 1200, 1200);
    ASSERT_GT(onset, 0);
    Timeline asked = {{0, true, 1000, beeper_divisor(1000)},
                      {50, true, 750, beeper_divisor(750)},
                      {80, false, 0, beeper_divisor(750)}};
    // The phrase cut out so that its onset falls at 10 ms: as heard it must be the timeline's
    // to the sample, wherever it landed.
    std::vector<float> phrase(x.begin() + static_cast<long>(onset) - 480, x.end());
    for (BeeperEvent& ev : asked) ev.time_ms += 10;
    std::vector<measure::HeardNote> heard = measure::hear_notes(phrase, asked, 48000, LEVEL);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].end - heard[0].start, 2400.0, 1.0);
    EXPECT_NEAR(heard[1].end - heard[1].start, 1440.0, 1.0);
    EXPECT_EQ(st.phrases, 1);
    EXPECT_EQ(st.dropped_events, 0);
}

} // namespace
