// "..."_sj: a game text typed readably in UTF-8, turned into Shift-JIS bytes by the compiler.
//
// Each character goes through the same table the hosts use, so a character this PC cannot
// show (a tilde of the wrong kind, say) stops the build instead of turning into 〓 on the
// screen. Bytes that cannot start a UTF-8 character (0x80-0xBF) are taken as Shift-JIS bytes
// written as escapes, "\x86\xa2" for the PC's own line drawing, and pass unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sjis_table.h"

// One character read from UTF-8 text. A bad sequence has valid false; its length is the
// bytes it takes, so a reader replaces it once and goes on.
struct Utf8Char {
    char32_t ch;
    std::size_t length;
    bool valid;
};

constexpr bool utf8_is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// How many bytes the character that `lead` starts takes by its form: 1 for ASCII, 2 to 4 for a
// lead byte, 0 for a byte that starts nothing (a continuation byte, 0xF8 and above).
constexpr std::size_t utf8_lead_length(unsigned char lead) {
    return lead < 0x80   ? 1
           : lead < 0xC0 ? 0
           : lead < 0xE0 ? 2
           : lead < 0xF0 ? 3
           : lead < 0xF8 ? 4
                         : 0;
}

// Reads the character at text[at]. A lead byte names its length; the continuation bytes that
// follow, up to that length, belong to it. A sequence cut short, an overlong form, a
// surrogate or a value past U+10FFFF is one bad sequence; a byte that starts nothing is one.
constexpr Utf8Char utf8_decode_one(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8_lead_length(lead);
    if (length == 1) return {lead, 1, true};
    if (length == 0) return {0, 1, false};
    // The lead's own bits of the value: 5, 4 or 3 of them.
    char32_t ch = lead & (0x7Fu >> length);
    std::size_t taken = 1;
    while (taken < length && at + taken < text.size() &&
           utf8_is_continuation(static_cast<unsigned char>(text[at + taken]))) {
        ch = ch << 6 | (static_cast<unsigned char>(text[at + taken]) & 0x3Fu);
        ++taken;
    }
    if (taken < length) return {0, taken, false};
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = ch >= 0xD800 && ch <= 0xDFFF;
    if (ch < smallest[length] || surrogate || ch > 0x10FFFF) return {0, length, false};
    return {ch, length, true};
}

// The Shift-JIS code of a character: below 0x100 for one byte, lead << 8 | trail for two,
// 0 when there is none. Control characters are their own codes.
constexpr std::uint16_t sjis_encode(char32_t ch) {
    if (ch < 0x80) return static_cast<std::uint16_t>(ch);
    if (ch >= 0xFF61 && ch <= 0xFF9F) return static_cast<std::uint16_t>(ch - 0xFF61 + 0xA1);
    if (ch > 0xFFFF) return 0;
    std::size_t low = 0;
    std::size_t high = std::size(UNICODE_TO_SJIS);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (UNICODE_TO_SJIS[mid].unicode < ch) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < std::size(UNICODE_TO_SJIS) && UNICODE_TO_SJIS[low].unicode == ch) {
        return UNICODE_TO_SJIS[low].code;
    }
    return 0;
}

// The text of a literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char bytes[N];
    constexpr Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

// Not constexpr on purpose: reaching one of these while converting a literal is the
// compile error, and its name is what the compiler shows.
inline void sj_literal_has_a_character_without_shift_jis_form() {}
inline void sj_literal_has_malformed_utf8() {}

// The Shift-JIS length of a literal's text, read from the UTF-8 bytes without decoding: a
// character of two or three bytes takes two, save half-width katakana (U+FF61..U+FF9F,
// EF BD A1 to EF BE 9F), which takes one. Whether each character exists is sj_convert's
// business (and a miscount would make it write past the array, itself a compile error);
// this only has to be cheap, as every literal is scanned twice.
constexpr std::size_t sj_length(std::string_view text) {
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0xC0) {
            ++length;
            ++at;
            continue;
        }
        const auto next = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        const auto last = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
        const bool half_kana =
            byte == 0xEF && ((next == 0xBD && last >= 0xA1) || (next == 0xBE && last <= 0x9F));
        length += half_kana ? 1 : 2;
        at += byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    }
    return length;
}

// Converts a literal's text into out, which holds its sj_length bytes; returns the count
// written.
constexpr std::size_t sj_convert(std::string_view text, char* out) {
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (utf8_is_continuation(byte)) {
            out[written++] = static_cast<char>(byte);
            ++at;
            continue;
        }
        const Utf8Char c = utf8_decode_one(text, at);
        if (!c.valid) sj_literal_has_malformed_utf8();
        const std::uint16_t code = sjis_encode(c.ch);
        if (code == 0 && c.ch != 0) sj_literal_has_a_character_without_shift_jis_form();
        if (code > 0xFF) out[written++] = static_cast<char>(code >> 8u);
        out[written++] = static_cast<char>(code & 0xFFu);
        at += c.length;
    }
    return written;
}

template <Utf8Literal S>
constexpr auto sj_make() {
    std::array<char, sj_length(S.view()) + 1> bytes{};
    if (sj_convert(S.view(), bytes.data()) != bytes.size() - 1) sj_literal_has_malformed_utf8();
    return bytes;
}

// One array per distinct text, zero-terminated.
template <Utf8Literal S>
inline constexpr auto sj_bytes = sj_make<S>();

template <Utf8Literal S>
constexpr const char* operator""_sj() {
    return sj_bytes<S>.data();
}

// The full-width digits ０ to ９, by value.
inline constexpr const char* FULL_WIDTH_DIGITS[10] = {
    "０"_sj, "１"_sj, "２"_sj, "３"_sj, "４"_sj, "５"_sj, "６"_sj, "７"_sj, "８"_sj, "９"_sj,
};
