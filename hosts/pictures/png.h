// Pictures of the PC's screen: PNG files, and animated PNG (APNG) files of a whole run.
//
// Both are 8-colour palette images (4 bits a dot) deflated with zlib, so that a screen is a
// few kilobytes. An animation holds only the rectangle that changed in each frame after the
// first, and each frame lasts exactly its own milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/pixels/pixels.h"
#include "platform/disk.h"

// The image as a PNG file's bytes.
std::string png_bytes(const PixelImage& image);
// Writes it, whole or not at all (platform/disk.h); false with the reason in `why`.
bool write_png_file(const std::string& path, const PixelImage& image, std::string& why);

// An animation built frame by frame: `add_frame` with each screen at the time it was first
// shown, then `finish` at the time the run ended. Built into a file (`open`), each frame goes
// to the file as it is made, so that a run of any length takes no more memory than a short
// one, and `finish_file` puts the whole file in place (platform/disk.h).
class ApngBuilder {
  public:
    ApngBuilder();
    // Writes into `path` rather than memory; false with the reason in `error`.
    bool open(const std::string& path);
    // A frame at the same time as the one before replaces it (that screen was never seen);
    // a frame equal to the one before is no change and is left out.
    void add_frame(const PixelImage& image, std::int64_t time_ms);
    // The file's bytes; the last frame lasts until `end_ms` (a second if that is no later).
    // An animation without frames is one black screen.
    std::string finish(std::int64_t end_ms);
    // The same into the file opened; false, and nothing in place, when any write failed.
    bool finish_file(std::int64_t end_ms);
    int frame_count() const { return frames_; }
    // Why the file was not made, for a person; empty while all goes well.
    const std::string& error() const { return error_; }
    // The temporary file being written, where one is open (for a signal handler to remove).
    const std::string& temporary() const { return file_.temporary(); }

  private:
    void encode_pending(std::int64_t delay_ms);
    void end_frames(std::int64_t end_ms);
    void put(const std::string& chunk);
    std::string out_; // the file so far, or what of it is not yet written to the file
    WholeFile file_;
    bool to_file_ = false;
    bool failed_ = false;
    std::string error_;
    std::uint32_t sequence_ = 0;
    int frames_ = 0;
    bool have_pending_ = false;
    bool have_reference_ = false;
    std::int64_t pending_time_ = 0;
    std::vector<std::uint8_t> pending_;   // PIXEL_HEIGHT * PIXEL_WIDTH indices
    std::vector<std::uint8_t> reference_; // the last frame written
};
