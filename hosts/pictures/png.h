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

// The image as a PNG file's bytes.
std::string png_bytes(const PixelImage& image);
// Writes it, whole or not at all (platform/disk.h); false with the reason in `why`.
bool write_png_file(const std::string& path, const PixelImage& image, std::string& why);

// An animation built frame by frame: `add_frame` with each screen at the time it was first
// shown, then `finish` at the time the run ended.
class ApngBuilder {
  public:
    ApngBuilder();
    // A frame at the same time as the one before replaces it (that screen was never seen);
    // a frame equal to the one before is no change and is left out.
    void add_frame(const PixelImage& image, std::int64_t time_ms);
    // The file's bytes; the last frame lasts until `end_ms` (a second if that is no later).
    // An animation without frames is one black screen.
    std::string finish(std::int64_t end_ms);
    int frame_count() const { return frames_; }

  private:
    void encode_pending(std::int64_t delay_ms);
    std::vector<std::string> chunks_; // fcTL, IDAT and fdAT chunks, in order
    std::uint32_t sequence_ = 0;
    int frames_ = 0;
    bool have_pending_ = false;
    bool have_reference_ = false;
    std::int64_t pending_time_ = 0;
    std::vector<std::uint8_t> pending_;   // PIXEL_HEIGHT * PIXEL_WIDTH indices
    std::vector<std::uint8_t> reference_; // the last frame written
};
