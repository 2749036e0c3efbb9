/*
 * Encodes pictures as palette PNGs, still or animated, the animation either in memory or straight
 * to a file. ApngBuilder keeps the newest picture pending, because its duration is known only when
 * a different one or the end arrives; encode_pending then writes just the rectangle that differs
 * from reference_, the picture written before. The frame count is also known only at the end, so a
 * placeholder goes out first and finish or finish_file overwrites it. finish_file needs an earlier
 * open().
 */
#include "hosts/pictures/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/disk.h"

namespace {

constexpr unsigned char SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Four bits a dot allow the indices 0 to 15 and put two dots in a byte.
constexpr int BIT_DEPTH = 4;
constexpr int COLOUR_TYPE_PALETTE = 3;
// APNG frame delays are a fraction of seconds with a 16-bit numerator.
constexpr std::int64_t MAX_DELAY_MS = 0xFFFF;
// How long the last picture stays when the given end time is not later than its start.
constexpr std::int64_t HOLD_LAST_MS = 1000;
// An animation written to a file goes out whenever this much has gathered.
constexpr std::size_t WRITE_BYTES = 1 << 16;

// Most significant byte first, as PNG wants: 0x01020304 gives the bytes 1, 2, 3, 4.
void put32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers type and data. Empty data still
// makes a chunk of 12 bytes: length, type and checksum, 4 each.
std::string chunk(const char* type, const std::string& data) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    put32(out, static_cast<std::uint32_t>(crc));
    return out;
}

std::string deflated(const std::string& raw) {
    // size goes in as the room available and comes back as the bytes used, hence the resize below.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    // With room for the worst case, the one way deflating can fail is the memory it needs.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        throw std::bad_alloc();
    out.resize(size);
    return out;
}

struct Rect {
    int x, y, width, height;
};

// The rows of a rectangle of `indices` (PIXEL_WIDTH wide), two dots a byte, each row after
// its filter byte (none), deflated.
std::string image_data(const std::uint8_t* indices, Rect r) {
    std::string raw;
    // One filter byte a row plus the dots rounded up to whole bytes: a width of 5 takes 1 + 3 = 4
    // bytes.
    raw.reserve(static_cast<std::size_t>(r.height * (1 + (r.width + 1) / 2)));
    for (int y = r.y; y < r.y + r.height; ++y) {
        raw += '\0';
        const std::uint8_t* row = indices + y * PIXEL_WIDTH;
        for (int x = r.x; x < r.x + r.width; x += 2) {
            int high = row[x] & 0x0F;
            // With an odd width the last byte has no second dot and its low half is 0. Dots 3 and
            // 10 pack to 0x3A; the masks keep an index from spilling into its neighbour.
            int low = x + 1 < r.x + r.width ? row[x + 1] & 0x0F : 0;
            raw += static_cast<char>(high << 4 | low);
        }
    }
    return deflated(raw);
}

// The result has the same length at each call, which finish and finish_file rely on to find the
// animation control chunk right behind it.
std::string header_chunks() {
    std::string out(reinterpret_cast<const char*>(SIGNATURE), sizeof SIGNATURE);
    std::string ihdr;
    put32(ihdr, PIXEL_WIDTH);
    put32(ihdr, PIXEL_HEIGHT);
    ihdr += static_cast<char>(BIT_DEPTH);
    ihdr += static_cast<char>(COLOUR_TYPE_PALETTE);
    ihdr += std::string(3, '\0'); // deflate, adaptive filters, no interlace
    out += chunk("IHDR", ihdr);
    std::string plte;
    for (const Rgb& c : PALETTE) {
        plte += static_cast<char>(c.r);
        plte += static_cast<char>(c.g);
        plte += static_cast<char>(c.b);
    }
    out += chunk("PLTE", plte);
    return out;
}

const std::uint8_t* indices_of(const PixelImage& image) {
    return &image.index[0][0];
}

// The smallest rectangle holding every dot that differs; width 0 when none does.
Rect changed_rect(const std::uint8_t* a, const std::uint8_t* b) {
    // These starting values describe an empty rectangle, so the first differing row replaces all
    // four. Differences at x 3, y 2 and at x 7, y 5 give {3, 2, 5, 4}.
    int top = PIXEL_HEIGHT, bottom = -1, left = PIXEL_WIDTH, right = -1;
    for (int y = 0; y < PIXEL_HEIGHT; ++y) {
        const std::uint8_t* ra = a + y * PIXEL_WIDTH;
        const std::uint8_t* rb = b + y * PIXEL_WIDTH;
        if (std::memcmp(ra, rb, PIXEL_WIDTH) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        // The two scans need no bounds check: memcmp has just shown that this row holds a
        // difference, and both stop at one.
        int l = 0, r = PIXEL_WIDTH - 1;
        while (ra[l] == rb[l]) ++l;
        while (ra[r] == rb[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (bottom < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

std::string png_bytes(const PixelImage& image) {
    std::string out = header_chunks();
    out += chunk("IDAT", image_data(indices_of(image), {0, 0, PIXEL_WIDTH, PIXEL_HEIGHT}));
    out += chunk("IEND", "");
    return out;
}

bool write_png_file(const std::string& path, const PixelImage& image, std::string& why) {
    return write_path_whole(path, png_bytes(image), why);
}

namespace {

// acTL: the number of frames (known at the end) and endless play.
std::string animation_control(std::uint32_t frames) {
    // Two 32-bit numbers whatever the count, so a later chunk fits exactly over the placeholder.
    std::string actl;
    put32(actl, frames);
    put32(actl, 0); // played over and over
    return chunk("acTL", actl);
}

} // namespace

ApngBuilder::ApngBuilder()
    : out_(header_chunks() + animation_control(0)), pending_(PIXEL_WIDTH * PIXEL_HEIGHT),
      reference_(PIXEL_WIDTH * PIXEL_HEIGHT) {}

bool ApngBuilder::open(const std::string& path) {
    // Set even if opening fails: failed_ then makes put drop everything and finish_file return
    // false.
    to_file_ = true;
    if (file_.open(path)) return true;
    failed_ = true;
    error_ = file_.error();
    return false;
}

void ApngBuilder::put(const std::string& c) {
    if (failed_) return;
    out_ += c;
    // In memory the bytes simply gather; for a file they leave in blocks of at least WRITE_BYTES,
    // so out_ stays small however long the animation is.
    if (!to_file_ || out_.size() < WRITE_BYTES) return;
    if (!file_.write(out_)) {
        failed_ = true;
        error_ = file_.error();
    }
    out_.clear();
}

void ApngBuilder::add_frame(const PixelImage& image, std::int64_t time_ms) {
    const std::uint8_t* dots = indices_of(image);
    if (have_pending_ && time_ms > pending_time_) {
        // An unchanged picture leaves the pending time alone, so its duration goes on growing: A
        // at 0, A again at 40 and B at 100 write A once, with 100 ms.
        if (std::memcmp(dots, pending_.data(), pending_.size()) == 0) return;
        encode_pending(time_ms - pending_time_);
    } else if (have_pending_ && time_ms <= pending_time_) {
        // With a picture pending since 100, one given for 90 or 100 takes its place and keeps the
        // time 100, so no frame gets a zero or negative delay.
        time_ms = pending_time_; // replaces the frame never seen
    }
    std::memcpy(pending_.data(), dots, pending_.size());
    pending_time_ = time_ms;
    have_pending_ = true;
}

void ApngBuilder::encode_pending(std::int64_t delay_ms) {
    Rect r{0, 0, PIXEL_WIDTH, PIXEL_HEIGHT};
    if (have_reference_) {
        r = changed_rect(pending_.data(), reference_.data());
        if (r.width == 0) r = {0, 0, 1, 1}; // the same picture, shown on for its own time
    }
    // A delay longer than a frame can say goes on in frames of one unchanged dot.
    bool first_part = true;
    while (first_part || delay_ms > 0) {
        // A delay of 70000 ms becomes 65535 on the real rectangle and 4465 on a single dot at the
        // corner.
        std::int64_t part = std::min(delay_ms, MAX_DELAY_MS);
        Rect rect = first_part ? r : Rect{0, 0, 1, 1};
        std::string fctl;
        // fcTL and fdAT chunks draw on one running sequence, in file order; an IDAT takes no
        // number.
        put32(fctl, sequence_++);
        put32(fctl, static_cast<std::uint32_t>(rect.width));
        put32(fctl, static_cast<std::uint32_t>(rect.height));
        put32(fctl, static_cast<std::uint32_t>(rect.x));
        put32(fctl, static_cast<std::uint32_t>(rect.y));
        put16(fctl, static_cast<std::uint16_t>(part));
        // The denominator: with thousandths of a second the numerator is plain milliseconds.
        put16(fctl, 1000);
        fctl += '\0'; // dispose: leave the frame in place
        fctl += '\0'; // blend: the frame's dots replace what is there
        put(chunk("fcTL", fctl));
        std::string data = image_data(pending_.data(), rect);
        // The first frame goes into IDAT, covering the whole picture, so a viewer that knows no
        // animation shows it as a still image.
        if (frames_ == 0) {
            put(chunk("IDAT", data));
        } else {
            std::string fdat;
            put32(fdat, sequence_++);
            put(chunk("fdAT", fdat + data));
        }
        ++frames_;
        delay_ms -= part;
        first_part = false;
    }
    // Each frame is left in place, so this is now what a player has on screen and what the next
    // picture is compared with.
    reference_ = pending_;
    have_reference_ = true;
}

void ApngBuilder::end_frames(std::int64_t end_ms) {
    // An animation without pictures still needs one frame, so a blank one is added.
    if (!have_pending_) {
        auto black = std::make_unique<PixelImage>();
        add_frame(*black, 0);
    }
    // Pending since 4200, an end of 5000 gives 800 ms; an end of 4200 or earlier gives
    // HOLD_LAST_MS.
    std::int64_t last = end_ms > pending_time_ ? end_ms - pending_time_ : HOLD_LAST_MS;
    encode_pending(last);
    have_pending_ = false;
    put(chunk("IEND", ""));
}

std::string ApngBuilder::finish(std::int64_t end_ms) {
    end_frames(end_ms);
    const std::string actl = animation_control(static_cast<std::uint32_t>(frames_));
    // The placeholder sits right after the header chunks and has the same length as its
    // replacement, so nothing behind it moves.
    out_.replace(header_chunks().size(), actl.size(), actl);
    return std::move(out_);
}

bool ApngBuilder::finish_file(std::int64_t end_ms) {
    if (!to_file_) return false;
    end_frames(end_ms);
    // The order is the rest of the data, then the true count over the placeholder, then the
    // commit; the first failure skips what follows, and the error is taken before the file is
    // abandoned.
    if (!failed_ && (!file_.write(out_) ||
                     !file_.write_at(header_chunks().size(),
                                     animation_control(static_cast<std::uint32_t>(frames_))) ||
                     !file_.commit())) {
        failed_ = true;
        error_ = file_.error();
    }
    out_.clear();
    if (failed_) file_.abandon();
    return !failed_;
}
