/*
 * Converts between Shift-JIS and UTF-8, one character at a time, with Unicode values in the
 * middle. Going out, bytes are paired into codes, looked up and encoded as UTF-8; coming in,
 * utf8_decode_one and sjis_encode do the work. Broken input gets a substitute character and the
 * walk goes on.
 */
#include "platform/sjis.h"

#include <algorithm>
#include <iterator>

#include "platform/sjis_literal.h"
#include "platform/sjis_table.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// The lead byte goes first. Code 0 still writes one zero byte.
void append_code(std::string& out, std::uint16_t code) {
    if (code > 0xFF) out += static_cast<char>(code >> 8u);
    out += static_cast<char>(code & 0xFFu);
}

} // namespace

char32_t sjis_to_unicode(std::uint16_t code) {
    if (code < 0x80) return code;
    if (code <= 0xFF) {
        const auto byte = static_cast<unsigned char>(code);
        // Half-width katakana run in the same order in both sets: 0xB1 is 0x10 past 0xA1 and gives
        // U+FF71. A lead byte passed alone gives the replacement.
        return sjis_is_half_kana(byte) ? char32_t{0xFF61} + (byte - 0xA1u) : REPLACEMENT;
    }
    const auto* end = std::end(SJIS_TO_UNICODE);
    // The binary search relies on the table being sorted by ascending Shift-JIS code.
    const auto* found =
        std::lower_bound(std::begin(SJIS_TO_UNICODE), end, code,
                         [](const SjisPair& pair, std::uint16_t key) { return pair.code < key; });
    if (found != end && found->code == code) return found->unicode;
    return REPLACEMENT;
}

// The same search converts the _sj literals, so text converted at run time gets the same codes.
std::uint16_t unicode_to_sjis(char32_t ch) {
    return sjis_encode(ch);
}

std::string sjis_to_utf8(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 2);
    std::size_t at = 0;
    while (at < sjis.size()) {
        const auto lead = static_cast<unsigned char>(sjis[at]);
        if (sjis_is_lead(lead)) {
            // A lead with no trail after it is a broken character on its own; the byte
            // after it may still start a good one.
            if (at + 1 < sjis.size() && sjis_is_trail(static_cast<unsigned char>(sjis[at + 1]))) {
                const auto trail = static_cast<unsigned char>(sjis[at + 1]);
                // A well-formed pair with no entry in the table becomes one replacement character,
                // and both bytes are used up.
                out += utf8_encode(sjis_to_unicode(static_cast<std::uint16_t>(lead << 8 | trail)));
                at += 2;
            } else {
                out += utf8_encode(REPLACEMENT);
                ++at;
            }
            continue;
        }
        out += utf8_encode(sjis_to_unicode(lead));
        ++at;
    }
    return out;
}

std::string utf8_to_sjis(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Utf8Char c = utf8_decode_one(utf8, at);
        // The length is at least 1 even for a bad sequence, so the loop always moves on.
        at += c.length;
        const std::uint16_t code = c.valid ? sjis_encode(c.ch) : 0;
        // A code of 0 means no Shift-JIS form, except for U+0000 itself, which passes through as a
        // zero byte.
        if (code == 0 && !(c.valid && c.ch == 0)) {
            append_code(out, SJIS_GETA);
        } else {
            append_code(out, code);
        }
    }
    return out;
}

std::string utf8_encode(char32_t ch) {
    // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they are replaced before
    // the length is chosen.
    if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = REPLACEMENT;
    std::string out;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // U+3042 splits into 3, 1 and 2, giving the bytes E3 81 82.
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}
