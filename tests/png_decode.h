// A small PNG and APNG reader for the tests, written from the file format and not from the
// program's writer: every chunk's CRC checked, the image data inflated by zlib, palette
// images of 1 to 8 bits a dot unpacked, animation frames laid over each other.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Turns the bytes of a PNG or APNG file into palette indices, one byte a dot. decode_png walks the
// chunks in file order, checks the CRC before using the data, and gathers compressed bytes in two
// strings: one for the default image, one for the animation frame now open. A frame is unpacked
// when the next fcTL arrives or the walk ends, since its data may be spread over several chunks.
// The first failure is named in error and returned with whatever was read up to then, so error has
// to be looked at before the rest. shown() afterwards builds a picture from the decoded frames.
struct DecodedFrame {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::uint16_t delay_num = 0, delay_den = 0;
    std::uint8_t dispose = 0, blend = 0;
    std::vector<std::uint8_t> dots; // width * height palette indices
};

struct DecodedPng {
    std::string error; // empty when the file was read whole
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> dots; // the default image: width * height palette indices
    bool animated = false;
    std::uint32_t frame_count = 0, plays = 0;
    std::vector<DecodedFrame> frames;
    std::vector<std::string> chunk_order;

    // The whole picture shown while frame `n` stands (frames 0..n laid over each other).
    std::vector<std::uint8_t> shown(std::size_t n) const {
        // Dots that no frame has covered keep palette index 0.
        std::vector<std::uint8_t> canvas(width * height, 0);
        // A number past the last frame gives the picture after the last one.
        for (std::size_t i = 0; i <= n && i < frames.size(); ++i) {
            const DecodedFrame& f = frames[i];
            // The frame's whole rectangle is copied, dispose and blend playing no part. With a
            // picture 100 wide and a frame at (10, 5), the frame's dot (1, 2) lands at (5 + 2) *
            // 100 + 10 + 1 = 711.
            for (std::uint32_t y = 0; y < f.height; ++y)
                for (std::uint32_t x = 0; x < f.width; ++x)
                    canvas[(f.y + y) * width + f.x + x] = f.dots[y * f.width + x];
        }
        return canvas;
    }
};

namespace png_decode_detail {

inline std::uint32_t be32(const std::string& s, std::size_t at) {
    // Each char passes through an unsigned byte first: where char is signed, 0x89 would widen to
    // 0xFFFFFF89 and swamp the higher bytes.
    return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint32_t(std::uint8_t(s[at + 3]));
}

inline std::uint16_t be16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s[at]) << 8 | std::uint8_t(s[at + 1]));
}

// Inflates a zlib stream and undoes the rows' filters (only "none" and "sub" are written by
// palette encoders worth testing; the others are decoded too, to be fair to any writer).
inline bool unpack(const std::string& deflated, std::uint32_t width, std::uint32_t height,
                   int depth, std::vector<std::uint8_t>& dots) {
    // Rows are rounded up to whole bytes: 5 dots of 1 bit take (5 + 7) / 8 = 1 byte, 10 dots of 4
    // bits take 5.
    std::size_t stride = (std::size_t(width) * depth + 7) / 8;
    // The extra byte in front of each row holds its filter number.
    std::vector<std::uint8_t> raw((stride + 1) * height);
    // zlib reads size as the room available and sets it to the bytes written. Too long a stream
    // makes uncompress fail, too short a one fails the size comparison.
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                   static_cast<uLong>(deflated.size())) != Z_OK ||
        size != raw.size())
        return false;
    // The row above the first counts as zeros, so the filters that look upwards need no special
    // case.
    std::vector<std::uint8_t> prior(stride, 0), row(stride);
    dots.assign(std::size_t(width) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = &raw[y * (stride + 1)];
        int filter = in[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // Left, above and above left, taken from bytes already decoded. One byte back is the
            // right distance because a palette dot is never wider than a byte.
            int a = i ? row[i - 1] : 0, b = prior[i], c = i ? prior[i - 1] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                // Picks the neighbour closest to a + b - c, ties going to left, then above. With a
                // = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so 20 is taken.
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            if (filter > 4) return false;
            // The sum wraps at 256: a stored 250 with a prediction of 10 gives 4.
            row[i] = std::uint8_t(in[1 + i] + predicted);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            std::size_t bit = std::size_t(x) * depth;
            // The leftmost dot sits in the highest bits. At 2 bits a dot, dot 5 starts at bit 10:
            // byte 1, shifted down by 8 - 2 - 2 = 4.
            int shift = 8 - depth - int(bit % 8);
            dots[y * width + x] = std::uint8_t((row[bit / 8] >> shift) & ((1 << depth) - 1));
        }
        prior = row;
    }
    return true;
}

} // namespace png_decode_detail

inline DecodedPng decode_png(const std::string& file) {
    using namespace png_decode_detail;
    DecodedPng png;
    static const char SIGNATURE[] = "\x89PNG\r\n\x1a\n";
    // The length is given because a file shorter than 8 bytes then simply compares as different.
    if (file.compare(0, 8, SIGNATURE, 8) != 0) {
        png.error = "no PNG signature";
        return png;
    }
    std::string idat;
    std::string frame_data;
    DecodedFrame frame;
    bool in_frame = false, idat_in_animation = false;
    std::uint32_t expected_sequence = 0;
    // Does nothing when no frame is open, so the first fcTL and a file without animation can call
    // it too.
    auto close_frame = [&]() -> bool {
        if (!in_frame) return true;
        if (!unpack(frame_data, frame.width, frame.height, png.bit_depth, frame.dots)) return false;
        png.frames.push_back(frame);
        in_frame = false;
        frame_data.clear();
        return true;
    };
    std::size_t at = 8;
    bool ended = false;
    // Length, type and CRC take 4 bytes each, so even an empty chunk needs 12.
    while (at + 12 <= file.size()) {
        std::uint32_t length = be32(file, at);
        if (at + 12 + length > file.size()) {
            png.error = "a chunk runs past the end";
            return png;
        }
        std::string type = file.substr(at + 4, 4);
        std::string data = file.substr(at + 8, length);
        std::uint32_t crc = be32(file, at + 8 + length);
        // The CRC covers the type and the data but not the length.
        uLong want = crc32(0L, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
        if (crc != want) {
            png.error = "bad CRC in " + type;
            return png;
        }
        png.chunk_order.push_back(type);
        at += 12 + length;
        if (type == "IHDR") {
            png.width = be32(data, 0);
            png.height = be32(data, 4);
            png.bit_depth = std::uint8_t(data[8]);
            png.colour_type = std::uint8_t(data[9]);
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 2 < data.size(); i += 3)
                png.palette.push_back(
                    {std::uint8_t(data[i]), std::uint8_t(data[i + 1]), std::uint8_t(data[i + 2])});
        } else if (type == "acTL") {
            png.animated = true;
            png.frame_count = be32(data, 0);
            png.plays = be32(data, 4);
        } else if (type == "fcTL") {
            if (!close_frame()) {
                png.error = "bad frame data";
                return png;
            }
            // fcTL and fdAT share this one counter, which starts at 0.
            if (be32(data, 0) != expected_sequence++) {
                png.error = "fcTL out of sequence";
                return png;
            }
            frame = DecodedFrame{};
            frame.width = be32(data, 4);
            frame.height = be32(data, 8);
            frame.x = be32(data, 12);
            frame.y = be32(data, 16);
            frame.delay_num = be16(data, 20);
            frame.delay_den = be16(data, 22);
            frame.dispose = std::uint8_t(data[24]);
            frame.blend = std::uint8_t(data[25]);
            if (frame.x + frame.width > png.width || frame.y + frame.height > png.height) {
                png.error = "a frame outside the picture";
                return png;
            }
            in_frame = true;
            // An fcTL ahead of the first IDAT makes the default image the first frame as well.
            if (png.frames.empty() && idat.empty()) idat_in_animation = true;
        } else if (type == "IDAT") {
            idat += data;
            // The same bytes then go to both strings and are unpacked twice, once into the frame
            // and once into png.dots.
            if (in_frame && idat_in_animation) frame_data += data;
        } else if (type == "fdAT") {
            if (be32(data, 0) != expected_sequence++) {
                png.error = "fdAT out of sequence";
                return png;
            }
            // The first 4 bytes are the sequence number; the rest continues the frame's zlib
            // stream.
            frame_data += data.substr(4);
        } else if (type == "IEND") {
            ended = true;
            break;
        }
    }
    if (!ended) {
        png.error = "no IEND";
        return png;
    }
    // The last frame has no fcTL after it to close it, so it is closed here.
    if (!close_frame() || !unpack(idat, png.width, png.height, png.bit_depth, png.dots)) {
        png.error = "bad image data";
        return png;
    }
    if (png.animated && png.frames.size() != png.frame_count) png.error = "frame count wrong";
    return png;
}
