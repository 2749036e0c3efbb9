// The beeper's sound as a file: a timeline rendered to a 16-bit mono PCM WAV.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sound/synth.h"
#include "platform/beeper.h"
#include "platform/disk.h"

// A RIFF file counts its bytes in 32 bits: the sound data it can hold, in whole samples.
constexpr std::uint64_t WAV_MAX_DATA_BYTES =
    (std::numeric_limits<std::uint32_t>::max() - 36) & ~1ull;

// A WAV file written while the sound happens: each event is handed over as the beeper makes
// it, the samples it settles go to the file at once, and `finish` puts the whole file in place
// (platform/disk.h), so that a game of any length is written in a few kilobytes of memory. A
// sound longer than `max_data_bytes` of samples is refused when it gets there, before anything
// past it is written; what was at the path is then as it was.
class WavWriter {
  public:
    explicit WavWriter(int sample_rate = 48000, std::uint64_t max_data_bytes = WAV_MAX_DATA_BYTES);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False when the file cannot be begun, with the reason in `error`.
    bool open(const std::string& path);
    // The next event, in time order; after a failure, nothing more is done.
    void add(const BeeperEvent& event);
    // Where the sound will end, when that is known before the events: none after it is drawn.
    void end_at(std::int64_t end_ms) {
        if (renderer_) renderer_->end_at(end_ms);
    }
    // The sound up to `end_ms`, then the file in place. False with the reason in `error`.
    bool finish(std::int64_t end_ms);
    // Why the file was not made, for a person; empty while all goes well.
    const std::string& error() const { return error_; }
    // The temporary file being written, where one is open (for a signal handler to remove).
    const std::string& temporary() const { return file_.temporary(); }
    std::uint64_t data_bytes() const { return data_bytes_; }

  private:
    bool take(const float* samples, std::size_t count);
    bool flush();
    void fail(const std::string& why);
    int sample_rate_;
    std::uint64_t max_data_bytes_;
    WholeFile file_;
    std::unique_ptr<TimelineRenderer> renderer_;
    std::string error_;
    bool failed_ = false;
    std::uint64_t data_bytes_ = 0; // samples taken, in bytes
    std::string bytes_;            // samples not yet written
};

// Writes the sound of `timeline` from time 0 to `end_ms`, rendered exactly as the sound
// device plays it (without its fade in and out). Creates or replaces `path`, whole or not at
// all (platform/disk.h). False when it cannot, with the reason in `why` if given; what was at
// the path is then as it was.
bool write_wav_file(const char* path, const std::vector<BeeperEvent>& timeline, std::int64_t end_ms,
                    int sample_rate = 48000, std::string* why = nullptr);
