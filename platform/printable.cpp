/*
 * Walks the bytes one UTF-8 character at a time, copying valid ones whole and escaping the others
 * byte by byte.
 */
#include "platform/printable.h"

#include "platform/sjis_literal.h"

namespace {

void put_escaped(std::string& out, unsigned char byte) {
    constexpr char DIGITS[] = "0123456789abcdef";
    out += "\\x";
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 15];
}

} // namespace

std::string printable(std::string_view bytes, std::size_t max) {
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Checked only between characters, so none is split: an escape begun at 119 of 120 ends at
        // 123, before the dots.
        if (out.size() >= max) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        const Utf8Char c = utf8_decode_one(bytes, at);
        const bool control = c.ch < 0x20 || c.ch == 0x7F || (c.ch >= 0x80 && c.ch < 0xA0);
        if (!c.valid || control) {
            put_escaped(out, byte);
            // Steps one byte even inside a longer sequence: C2 85 gives \xc2, then the stray 85
            // gives \x85.
            ++at;
            continue;
        }
        out.append(bytes.substr(at, c.length));
        at += c.length;
    }
    return out;
}
