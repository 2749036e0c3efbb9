// Shift-JIS as this PC speaks it, and the way out to Unicode and back in.
//
// The game handles Shift-JIS bytes only. The hosts convert: cells to Unicode on the way out
// to a terminal, what a terminal or a command line sends (UTF-8) to Shift-JIS on the way in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A lead byte starts a two-byte (full-width) character.
constexpr bool sjis_is_lead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The second byte of a two-byte character.
constexpr bool sjis_is_trail(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Half-width katakana and the half-width punctuation beside them: one byte, one cell.
constexpr bool sjis_is_half_kana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

// The character used where Unicode text has no Shift-JIS form: 〓.
constexpr std::uint16_t SJIS_GETA = 0x81AC;

// The Unicode character of one Shift-JIS code: a one-byte code (below 0x100) or a two-byte
// code (lead << 8 | trail). Codes without a character give U+FFFD.
char32_t sjis_to_unicode(std::uint16_t code);

// The Shift-JIS code of one Unicode character, or 0 when it has none.
std::uint16_t unicode_to_sjis(char32_t ch);

// Whole texts. Bytes that form no character become U+FFFD on the way out; characters without
// a Shift-JIS form, and malformed UTF-8, become 〓 on the way in.
std::string sjis_to_utf8(std::string_view sjis);
std::string utf8_to_sjis(std::string_view utf8);

// One Unicode character as UTF-8.
std::string utf8_encode(char32_t ch);
