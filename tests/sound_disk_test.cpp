// A real q7 run through SDL's disk driver leaves the notes of its tunes in the file.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/beeper.h"

namespace {

struct Note {
    double hz;
    double ms;
};

// Runs q7 with `argument` on a pseudo-terminal of 80x25 and waits for its end.
int run_q7_on_a_pty(const std::string& argument, const std::string& sound_file) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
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

// The notes of a recording: runs of periods (between rising zero crossings) that agree
// within half a percent, longer than 40 ms.
std::vector<Note> notes_of(const std::vector<float>& samples, double rate) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) +
                                samples[i - 1] / (samples[i - 1] - samples[i]));
    std::vector<Note> notes;
    std::size_t start = 0;
    for (std::size_t i = 2; i <= crossings.size(); ++i) {
        bool same = i < crossings.size();
        if (same) {
            double first = crossings[start + 1] - crossings[start];
            double period = crossings[i] - crossings[i - 1];
            same = std::abs(period - first) < 0.005 * first;
        }
        if (!same) {
            double span = crossings[i - 1] - crossings[start];
            std::size_t periods = i - 1 - start;
            if (span / rate > 0.040 && periods > 0)
                notes.push_back({rate * static_cast<double>(periods) / span, 1000 * span / rate});
            start = i - 1;
        }
    }
    return notes;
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
    // The usage tune, then the goodbye: as many notes, in order, each at the beeper's own pitch.
    // Their lengths are exact to the sample in the renderer (the synth tests hold them to that)
    // and on the device whenever the game hands its events over in time; when a busy machine
    // holds the game thread up past the latency, the late note sounds as soon as it can and
    // the note before it lasts longer. So a note is never shorter than its length: here, less
    // what counting whole periods between zero crossings can miss at its ends and at a
    // change of pitch.
    const int expected_hz[] = {849, 900, 1125, 1350, 1800, 415, 440, 830, 880};
    const double expected_ms[] = {150, 150, 150, 150, 250, 100, 100, 100, 100};
    std::vector<Note> notes = notes_of(samples, 48000);
    ASSERT_EQ(notes.size(), 9u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        double pitch = beeper_pitch(beeper_divisor(expected_hz[i]));
        EXPECT_NEAR(notes[i].hz, pitch, pitch * 0.001) << "note " << i;
        double period_ms = 1000.0 / pitch;
        EXPECT_GE(notes[i].ms, expected_ms[i] - 3 * period_ms - 1.0) << "note " << i;
    }
}

} // namespace
