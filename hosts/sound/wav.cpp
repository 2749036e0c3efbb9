#include "hosts/sound/wav.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hosts/sound/synth.h"
#include "platform/disk.h"

namespace {

void put_u16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void put_u32(unsigned char* p, std::uint32_t v) {
    put_u16(p, v & 0xffff);
    put_u16(p + 2, v >> 16);
}

std::int16_t to_pcm16(float v) {
    double x = std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(std::lround(x));
}

} // namespace

bool write_wav_file(const char* path, const std::vector<BeeperEvent>& timeline, std::int64_t end_ms,
                    int sample_rate, std::string* why) {
    auto refused = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (sample_rate <= 0) return refused("no sample rate");
    std::vector<float> samples = synth_render_timeline(timeline, end_ms, sample_rate);
    // A RIFF file counts its bytes in 32 bits.
    constexpr std::uint64_t header_bytes = 44;
    std::uint64_t data_bytes = 2ull * samples.size();
    if (data_bytes + header_bytes - 8 > std::numeric_limits<std::uint32_t>::max())
        return refused("the sound is too long for a WAV file");
    auto data_size = static_cast<std::uint32_t>(data_bytes);
    auto rate = static_cast<std::uint32_t>(sample_rate);

    unsigned char header[header_bytes] = {'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                                          'E', 'f', 'm', 't', ' ', 0,   0,   0, 0,   0,   0,
                                          0,   0,   0,   0,   0,   0,   0,   0, 0,   0,   0,
                                          0,   0,   0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    put_u32(header + 4, data_size + 36);
    put_u32(header + 16, 16);       // fmt chunk size
    put_u16(header + 20, 1);        // PCM
    put_u16(header + 22, 1);        // mono
    put_u32(header + 24, rate);     // samples a second
    put_u32(header + 28, rate * 2); // bytes a second
    put_u16(header + 32, 2);        // bytes a frame
    put_u16(header + 34, 16);       // bits a sample
    put_u32(header + 40, data_size);

    WholeFile file;
    if (!file.open(path)) return refused(file.error());
    bool ok = file.write({reinterpret_cast<const char*>(header), sizeof header});
    constexpr std::size_t block = 4096;
    unsigned char bytes[2 * block];
    for (std::size_t i = 0; ok && i < samples.size(); i += block) {
        std::size_t n = std::min(block, samples.size() - i);
        for (std::size_t j = 0; j < n; ++j) {
            auto v = static_cast<std::uint16_t>(to_pcm16(samples[i + j]));
            put_u16(bytes + 2 * j, v);
        }
        ok = file.write({reinterpret_cast<const char*>(bytes), 2 * n});
    }
    if (!ok || !file.commit()) return refused(file.error());
    return true;
}
