// q7-sim --wav: the sound of a whole scripted round is the rendering of its traced notes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/sound/synth.h"
#include "platform/beeper.h"

namespace {

// Returns the 16-bit samples that follow a 44-byte header. A missing, short or non-RIFF file gives
// an empty vector and leaves rate as the caller set it, so the test's starting 0 then fails its
// rate check.
std::vector<std::int16_t> read_wav_samples(const std::string& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
    std::uint32_t r = 0;
    // Byte 24 of a plain 44-byte WAV header holds the sample rate, little-endian; the copy relies
    // on a host of the same byte order.
    std::memcpy(&r, bytes.data() + 24, 4);
    rate = static_cast<int>(r);
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST(SimWav, TheSoundOfARoundIsTheRenderingOfItsTrace) {
    std::string dir = ::testing::TempDir() + "q7wav_" + std::to_string(getpid());
    std::string script = dir + "_script.txt", wav = dir + ".wav", trace = dir + "_trace.txt";
    // A named player bets 100 on 7, starts the ball, stops it, and plays on once.
    std::ofstream(script) << "key 7\nkey ENTER\nkey ENTER\nwait 200\nkey SPACE\nwait 1500\n"
                             "key SPACE\nwait 9000\nkey ENTER\n";
    std::string command = std::string(Q7_BINARY_DIR) + "/q7-sim --trace --wav " + wav +
                          " --script " + script + " -- wav > " + trace;
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    std::vector<BeeperEvent> timeline;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long long ms;
        std::string kind;
        // Screen headers and rows share standard output with the trace; a line that does not open
        // with a number and a word is passed over.
        if (!(words >> ms >> kind)) continue;
        if (kind == "tone") {
            int hz = 0;
            words >> hz;
            timeline.push_back({ms, true, hz, beeper_divisor(hz)});
        } else if (kind == "silence") {
            // A silence carries the divisor of the event before it, or the maximum when nothing
            // has sounded yet.
            int divisor = timeline.empty() ? BEEPER_MAX_DIVISOR : timeline.back().divisor;
            timeline.push_back({ms, false, 0, divisor});
        }
    }
    ASSERT_GT(timeline.size(), 300u); // title ticks, jingle, bet tunes, spin ticks, stop tone

    int rate = 0;
    std::vector<std::int16_t> samples = read_wav_samples(wav, rate);
    ASSERT_EQ(rate, 48000);
    // The script's waits alone come to 200 + 1500 + 9000 = 10,700 ms.
    ASSERT_GT(samples.size(), 48000u * 10);
    // Rounds down to whole milliseconds of 48 samples each: 480,047 samples give 10,000 ms, a
    // rendering 47 samples shorter, which the bound on n below still admits.
    auto end_ms = static_cast<std::int64_t>(samples.size() * 1000 / 48000);
    std::vector<float> expected = synth_render_timeline(timeline, end_ms, rate);
    std::size_t n = std::min(expected.size(), samples.size());
    ASSERT_GT(n, samples.size() - 48);
    int worst = 0;
    std::size_t sounding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        long want = std::lround(std::clamp(static_cast<double>(expected[i]), -1.0, 1.0) * 32767);
        worst = std::max(worst, static_cast<int>(std::labs(want - samples[i])));
        if (samples[i] != 0) ++sounding;
    }
    // One 16-bit step of difference is allowed, so the two roundings need not agree exactly.
    EXPECT_LE(worst, 1);
    // Without this, two silent results would match and pass.
    EXPECT_GT(sounding, n / 10); // the run is heard, not silent
    std::remove(script.c_str());
    std::remove(wav.c_str());
    std::remove(trace.c_str());
}

} // namespace
