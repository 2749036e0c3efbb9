// A real q7 run through SDL's disk driver leaves the notes of its tunes in the file.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/sound/synth.h"
#include "platform/beeper.h"

namespace {

struct Note {
    double hz;
    double ms;
};

// Runs q7 with `argument` on a pseudo-terminal of `columns` x `rows` and waits for its end, or
// ends it with SIGTERM as soon as `enough` says so.
int run_q7_on_a_pty(const std::string& argument, const std::string& sound_file, int columns = 80,
                    int rows = 25, const std::function<bool()>& enough = nullptr) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound_file.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        std::string program = std::string(Q7_BINARY_DIR) + "/q7";
        execl(program.c_str(), "q7", argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            close(master);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (enough && enough()) {
            kill(child, SIGTERM);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The notes of a recording: runs of periods (between rising zero crossings) that stay within
// 2 % of their run's mean period, longer than 40 ms. A crossing is found between two samples
// by a straight line across a band-limited edge, to within a tenth of a sample or so: at the
// tunes' highest pitch that is half a percent of a period, so no single period can be the
// yardstick of a note. Where a note begins, the switch bends its first period, by how much
// depends on where it falls in the beeper's cycle; a run broken there is still one note, so
// neighbouring runs of the same pitch are joined.
std::vector<Note> notes_of(const std::vector<float>& samples, double rate) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) +
                                samples[i - 1] / (samples[i - 1] - samples[i]));
    struct Run {
        double from, to; // crossings
        std::size_t periods;
        double period() const { return (to - from) / static_cast<double>(periods); }
    };
    std::vector<Run> runs;
    auto close_run = [&](const Run& run) {
        if (!runs.empty() && runs.back().to == run.from &&
            std::abs(run.period() - runs.back().period()) < 0.005 * run.period()) {
            runs.back().to = run.to;
            runs.back().periods += run.periods;
        } else {
            runs.push_back(run);
        }
    };
    if (crossings.size() < 2) return {};
    Run run{crossings[0], crossings[1], 1};
    for (std::size_t i = 2; i < crossings.size(); ++i) {
        double period = crossings[i] - crossings[i - 1];
        if (std::abs(period - run.period()) < 0.02 * run.period()) {
            run.to = crossings[i];
            ++run.periods;
        } else {
            close_run(run);
            run = {crossings[i - 1], crossings[i], 1};
        }
    }
    close_run(run);
    std::vector<Note> notes;
    for (const Run& r : runs)
        if ((r.to - r.from) / rate > 0.040)
            notes.push_back({rate / r.period(), 1000 * (r.to - r.from) / rate});
    return notes;
}

// The usage tune, then the goodbye, one note straight after another.
const int TUNE_HZ[] = {849, 900, 1125, 1350, 1800, 415, 440, 830, 880};
const double TUNE_MS[] = {150, 150, 150, 150, 250, 100, 100, 100, 100};

// Each note at the beeper's own pitch, never shorter than its length less what counting whole
// periods between zero crossings can miss at its ends and at a change of pitch.
void expect_the_tunes(const std::vector<Note>& notes) {
    ASSERT_EQ(notes.size(), std::size(TUNE_HZ));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        double pitch = beeper_pitch(beeper_divisor(TUNE_HZ[i]));
        EXPECT_NEAR(notes[i].hz, pitch, pitch * 0.001) << "note " << i;
        double period_ms = 1000.0 / pitch;
        EXPECT_GE(notes[i].ms, TUNE_MS[i] - 3 * period_ms - 1.0) << "note " << i;
    }
}

// Where the tunes fall against the beeper's running counter, to a fraction of a sample as the
// device places them, changes how their notes begin; the notes are heard the same wherever
// they fall. Starts a golden fraction of a sample apart run through every phase of the
// beeper's cycle at every pitch of the tunes.
TEST(SoundDevice, TheTunesAreHeardWhereverTheyFallInTheBeepersCycle) {
    constexpr int RATE = 48000;
    for (int k = 150; k < 300; ++k) {
        double start = 9600 + 1.6180339 * k; // samples
        SynthState synth = synth_start(RATE);
        double at = start;
        for (std::size_t i = 0; i < std::size(TUNE_HZ); ++i) {
            ASSERT_TRUE(synth_push(synth, {at, true, beeper_divisor(TUNE_HZ[i])}));
            at += TUNE_MS[i] * RATE / 1000;
        }
        ASSERT_TRUE(synth_push(synth, {at, false, beeper_divisor(TUNE_HZ[0])}));
        std::vector<float> samples(static_cast<std::size_t>(at) + RATE / 10);
        synth_render(synth, samples.data(), static_cast<int>(samples.size()));
        SCOPED_TRACE("tunes from sample " + std::to_string(start));
        expect_the_tunes(notes_of(samples, RATE));
    }
}

TEST(SoundDevice, ARealRunThroughTheDiskDriverPlaysItsTunes) {
    if (access((std::string(Q7_BINARY_DIR) + "/q7").c_str(), X_OK) != 0) GTEST_SKIP();
    std::string file = ::testing::TempDir() + "q7_disk_" + std::to_string(getpid()) + ".raw";
    EXPECT_EQ(run_q7_on_a_pty("?", file), 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    std::remove(file.c_str());
    ASSERT_GT(samples.size(), 48000u); // the usage tune and the goodbye last 1.25 s
    // Their lengths are exact to the sample in the renderer (the synth tests hold them to that)
    // and on the device whenever the game hands its events over in time; when a busy machine
    // holds the game thread up past the latency, the late note sounds as soon as it can and
    // the note before it lasts longer. So a note is never shorter than its length.
    expect_the_tunes(notes_of(samples, 48000));
}

// A terminal too small for the PC's screen holds the game under a notice, and the beeper with
// it: the usage tune's first note, sounding when the hold began, does not go on for as long as
// the terminal stays small.
TEST(SoundDevice, AGameHeldByATooSmallTerminalIsSilent) {
    if (access((std::string(Q7_BINARY_DIR) + "/q7").c_str(), X_OK) != 0) GTEST_SKIP();
    std::string file = ::testing::TempDir() + "q7_held_" + std::to_string(getpid()) + ".raw";
    // Three seconds of sound heard: the hold came long before their end, however slowly the
    // game started.
    auto heard_enough = [&] {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 && st.st_size >= 3 * 48000 * 4;
    };
    EXPECT_EQ(run_q7_on_a_pty("?", file, 40, 10, heard_enough), 128 + SIGTERM);
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    std::remove(file.c_str());
    // The last second and a half: well after the hold.
    ASSERT_GE(samples.size(), 3u * 48000);
    const std::size_t settled = samples.size() - 48000 * 3 / 2;
    float loudest = 0;
    for (std::size_t i = settled; i < samples.size(); ++i)
        loudest = std::max(loudest, std::fabs(samples[i]));
    EXPECT_LT(loudest, 0.01f) << "the held game's note sounds on";
}

} // namespace
