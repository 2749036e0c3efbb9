/*
 * Turns beeper events into a 16-bit mono WAV without holding the whole sound in memory. Events go
 * to a TimelineRenderer, which calls back into `take` with finished samples; these gather as bytes
 * until `flush` passes them to the file. The header is written last, over a blank of the same
 * size, since its sizes depend on the sample count. The order is open, add, finish, and the first
 * failure sticks.
 */
#include "hosts/sound/wav.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t HEADER_BYTES = 44;
// Samples gathered before they go to the file in one write.
constexpr std::size_t WRITE_BYTES = 8192;

void put_u16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void put_u32(unsigned char* p, std::uint32_t v) {
    put_u16(p, v & 0xffff);
    put_u16(p + 2, v >> 16);
}

// Scaling by 32767 keeps +1.0 within 16 bits, so -1.0 gives -32767; 0.25 gives 8191.75, rounded to
// 8192.
std::int16_t to_pcm16(float v) {
    double x = std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(std::lround(x));
}

std::string header(std::uint32_t data_size, std::uint32_t rate) {
    unsigned char h[HEADER_BYTES] = {'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                                     'E', 'f', 'm', 't', ' ', 0,   0,   0, 0,   0,   0,
                                     0,   0,   0,   0,   0,   0,   0,   0, 0,   0,   0,
                                     0,   0,   0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    // The RIFF size leaves out the tag and the size field themselves: 44 - 8 = 36.
    // WAV_MAX_DATA_BYTES keeps this sum from wrapping.
    put_u32(h + 4, data_size + 36);
    put_u32(h + 16, 16);       // fmt chunk size
    put_u16(h + 20, 1);        // PCM
    put_u16(h + 22, 1);        // mono
    put_u32(h + 24, rate);     // samples a second
    put_u32(h + 28, rate * 2); // bytes a second
    put_u16(h + 32, 2);        // bytes a frame
    put_u16(h + 34, 16);       // bits a sample
    put_u32(h + 40, data_size);
    return {reinterpret_cast<const char*>(h), sizeof h};
}

} // namespace

WavWriter::WavWriter(int sample_rate, std::uint64_t max_data_bytes)
    : sample_rate_(sample_rate), max_data_bytes_(std::min(max_data_bytes, WAV_MAX_DATA_BYTES)) {}

void WavWriter::fail(const std::string& why) {
    if (!failed_) error_ = why;
    failed_ = true;
    file_.abandon();
    bytes_.clear();
}

bool WavWriter::open(const std::string& path) {
    if (sample_rate_ <= 0) {
        fail("no sample rate");
        return false;
    }
    // The header's sizes are known only at the end; its place is kept until then.
    if (!file_.open(path) || !file_.write(std::string(HEADER_BYTES, '\0'))) {
        fail(file_.error());
        return false;
    }
    // The sink holds `this`, so the writer must stay where it is while the renderer lives.
    renderer_ = std::make_unique<TimelineRenderer>(
        sample_rate_,
        [this](const float* samples, std::size_t count) { return take(samples, count); });
    bytes_.reserve(WRITE_BYTES);
    return true;
}

// The renderer's sink: false stops the rendering for good. `data_bytes_` never passes the limit,
// so the subtraction below cannot wrap.
bool WavWriter::take(const float* samples, std::size_t count) {
    if (failed_) return false;
    // Refused at the limit, so that nothing past it is ever written.
    if (2 * count > max_data_bytes_ - data_bytes_) {
        fail("the sound is too long for a WAV file");
        return false;
    }
    data_bytes_ += 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        // Low byte first, as WAV wants; unsigned, so that -2 becomes 0xFFFE and goes out as FE,
        // FF.
        auto v = static_cast<std::uint16_t>(to_pcm16(samples[i]));
        bytes_ += static_cast<char>(v & 0xff);
        bytes_ += static_cast<char>(v >> 8);
        if (bytes_.size() >= WRITE_BYTES && !flush()) return false;
    }
    return true;
}

bool WavWriter::flush() {
    if (file_.write(bytes_)) {
        bytes_.clear();
        return true;
    }
    fail(file_.error());
    return false;
}

void WavWriter::add(const BeeperEvent& event) {
    if (!failed_ && renderer_) renderer_->add(event);
}

bool WavWriter::finish(std::int64_t end_ms) {
    if (failed_ || !renderer_) return false;
    // The renderer's last samples may leave a part-filled buffer, which must reach the file before
    // the header and the commit.
    if (!renderer_->finish(end_ms) || !flush()) return false;
    if (!file_.write_at(0, header(static_cast<std::uint32_t>(data_bytes_),
                                  static_cast<std::uint32_t>(sample_rate_))) ||
        !file_.commit()) {
        fail(file_.error());
        return false;
    }
    return true;
}

bool write_wav_file(const char* path, const std::vector<BeeperEvent>& timeline, std::int64_t end_ms,
                    int sample_rate, std::string* why) {
    WavWriter wav(sample_rate);
    bool ok = wav.open(path);
    if (ok) {
        // Only after `open`, which makes the renderer: before it, the end would be ignored.
        wav.end_at(end_ms);
        for (const BeeperEvent& event : timeline) wav.add(event);
        ok = wav.finish(end_ms);
    }
    if (!ok && why) *why = wav.error();
    return ok;
}
