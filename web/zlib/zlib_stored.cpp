/*
 * Wraps bytes in a zlib stream without compressing them, and computes CRC-32 sums from a table
 * built on first use. A caller sizes its buffer with compressBound; compress2 then writes a
 * header, stored blocks and an Adler-32 trailer.
 */
#include "zlib.h"

namespace {

constexpr uLong STORED_MOST = 65535; // bytes in one stored block

uLong adler32(const Bytef* data, uLong length) {
    uLong a = 1, b = 0;
    for (uLong i = 0; i < length; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

} // namespace

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    static uLong table[256];
    static bool made = false;
    if (!made) {
        for (uLong n = 0; n < 256; ++n) {
            uLong c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    if (!buf) return 0;
    // Passing an earlier result as crc continues the sum, since this inversion undoes the one at
    // the return.
    crc = crc ^ 0xFFFFFFFFUL;
    for (uInt i = 0; i < len; ++i) crc = table[(crc ^ buf[i]) & 0xFF] ^ (crc >> 8);
    return (crc ^ 0xFFFFFFFFUL) & 0xFFFFFFFFUL;
}

extern "C" uLong compressBound(uLong source_len) {
    // For 65535 bytes this gives two blocks though one is written, so the bound is 5 bytes above
    // the real size.
    uLong blocks = source_len / STORED_MOST + 1;
    return 2 + source_len + 5 * blocks + 4;
}

extern "C" int compress2(Bytef* dest, uLongf* dest_len, const Bytef* source, uLong source_len,
                         int) {
    if (*dest_len < compressBound(source_len)) return Z_BUF_ERROR;
    Bytef* out = dest;
    *out++ = 0x78; // deflate, 32K window
    *out++ = 0x01; // no preset dictionary, fastest; 0x7801 is a multiple of 31
    uLong left = source_len;
    const Bytef* in = source;
    // Empty input still needs a final block, so the body runs once: 11 bytes in all.
    do {
        uLong n = left < STORED_MOST ? left : STORED_MOST;
        left -= n;
        *out++ = left == 0 ? 1 : 0; // the last block, stored
        *out++ = static_cast<Bytef>(n & 0xFF);
        *out++ = static_cast<Bytef>(n >> 8);
        *out++ = static_cast<Bytef>(~n & 0xFF);
        *out++ = static_cast<Bytef>((~n >> 8) & 0xFF);
        for (uLong i = 0; i < n; ++i) *out++ = *in++;
    } while (left > 0);
    // Covers the input alone, and is stored high byte first, unlike the block lengths.
    uLong check = adler32(source, source_len);
    *out++ = static_cast<Bytef>(check >> 24);
    *out++ = static_cast<Bytef>(check >> 16);
    *out++ = static_cast<Bytef>(check >> 8);
    *out++ = static_cast<Bytef>(check);
    *dest_len = static_cast<uLongf>(out - dest);
    return Z_OK;
}
