#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "platform/sjis_table.h"

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += digits[byte >> 4u];
        out += digits[byte & 0xFu];
    }
    return out;
}

struct LiteralCase {
    const char* converted;
    std::string_view expected;
};

TEST(SjisLiteral, TextsBecomeTheirShiftJisBytes) {
    const LiteralCase cases[] = {
        {"ルーレットゲーム"_sj, "\x83\x8B\x81\x5B\x83\x8C\x83\x62\x83\x67\x83\x51\x81\x5B\x83\x80"},
        {"ｿﾞﾙｳﾞｪｲﾝ"_sj, "\xBF\xDE\xD9\xB3\xDE\xAA\xB2\xDD"},
        {"１～３６"_sj, "\x82\x50\x81\x60\x82\x52\x82\x55"},
        {"⑧"_sj, "\x87\x47"},
        {"〓"_sj, "\x81\xAC"},
        {"漢字"_sj, "\x8A\xBF\x8E\x9A"},
        {"×¥〜ｱ～"_sj, "\x81\x7E\x81\x8F\x81\x60\xB1\x81\x60"},
        {"─│┌┐└┘"_sj, "\x84\x9F\x84\xA0\x84\xA1\x84\xA2\x84\xA4\x84\xA3"},
        {"\\~"_sj, "\\~"},
        {"\x86\xa2"_sj, "\x86\xA2"},
        {"\x86\xae８００万円以上"_sj,
         "\x86\xAE\x82\x57\x82\x4F\x82\x4F\x96\x9C\x89\x7E\x88\xC8\x8F\xE3"},
        {"\x1b[2J\r\n%d点"_sj, "\x1B[2J\r\n%d\x93\x5F"},
        {""_sj, ""},
    };
    for (const LiteralCase& c : cases) {
        EXPECT_EQ(hex(c.converted), hex(c.expected)) << sjis_to_utf8(c.expected);
    }
}

TEST(SjisLiteral, IsAConstantAndTheSameTextSharesOneArray) {
    constexpr const char* text = "賭け"_sj;
    static_assert(text[0] == '\x93' && text[1] == '\x71' && text[4] == '\0');
    EXPECT_EQ(text, "賭け"_sj);
}

struct CodeCase {
    std::uint16_t code;
    char32_t ch;
};

// Codes whose character both directions agree on.
constexpr CodeCase ROUND_TRIP[] = {
    {0x20, U' '},        {0x5C, U'\\'},       {0x7E, U'~'},        {0xA1, U'\uFF61'},
    {0xDF, U'\uFF9F'},   {0x8140, U'\u3000'}, {0x8160, U'\uFF5E'}, {0x815C, U'\u2015'},
    {0x818F, U'\uFFE5'}, {0x82A0, U'\u3042'}, {0x8740, U'\u2460'}, {0x8747, U'\u2467'},
    {0x8753, U'\u2473'}, {0x849F, U'\u2500'}, {0x889F, U'\u4E9C'}, {0x9FFC, U'\u6ECC'},
    {0xEAA4, U'\u7199'}, {0xED40, U'\u7E8A'},
};

TEST(Sjis, CodesAndCharactersMapBothWays) {
    for (const CodeCase& c : ROUND_TRIP) {
        EXPECT_EQ(sjis_to_unicode(c.code), c.ch) << std::hex << c.code;
        EXPECT_EQ(unicode_to_sjis(c.ch), c.code) << std::hex << c.code;
    }
}

TEST(Sjis, DuplicateCodesDecodeToo) {
    const CodeCase cases[] = {
        {0x8790, U'\u2252'}, {0xFA4A, U'\u2160'}, {0xFA40, U'\u2170'}, {0xFA5C, U'\u7E8A'},
        {0xFC4B, U'\u9ED1'}, {0x81CA, U'\uFFE2'}, {0xEEF9, U'\uFFE2'}, {0xFA54, U'\uFFE2'},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(sjis_to_unicode(c.code), c.ch) << std::hex << c.code;
}

TEST(Sjis, LineDrawingCodesDecodeToBoxDrawing) {
    const CodeCase cases[] = {
        {0x86A2, U'─'}, {0x86A4, U'│'}, {0x86AE, U'┌'},
        {0x86B2, U'┐'}, {0x86B6, U'└'}, {0x86BA, U'┘'},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(sjis_to_unicode(c.code), c.ch) << std::hex << c.code;
        // Typed box drawing goes to the standard codes, which every Shift-JIS reader knows.
        EXPECT_GE(unicode_to_sjis(c.ch), 0x849F);
        EXPECT_LE(unicode_to_sjis(c.ch), 0x84BE);
    }
    EXPECT_EQ(sjis_to_utf8("\x86\xae\x86\xa2\x86\xb2"), "┌─┐");
}

TEST(Sjis, TypedVariantsEncodeToTheCodeThatShowsThem) {
    const CodeCase cases[] = {
        {0x8160, U'\u301C'},
        {0x8161, U'\u2016'},
        {0x817C, U'\u2212'},
        {0x8191, U'\u00A2'},
        {0x8192, U'\u00A3'},
        {0x81CA, U'\u00AC'},
        {0x815C, U'\u2014'},
        {0x818F, U'\u00A5'},
        // A character shown by several codes encodes to one: row 2 over NEC row 13, NEC row 13
        // over the IBM rows, and the NEC-selected rows (this PC's own) over the IBM ones.
        {0x81E0, U'\u2252'},
        {0x8754, U'\u2160'},
        {0xEEEF, U'\u2170'},
        {0xED40, U'\u7E8A'},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(unicode_to_sjis(c.ch), c.code) << std::hex << static_cast<unsigned>(c.ch);
    }
}

constexpr std::uint16_t NO_CHARACTER[] = {0x80,   0xA0,   0xFD,   0xFF,   0x81,  0x81AD,
                                          0x85A0, 0x86A3, 0xEB40, 0xF040, 0xFCFC};

TEST(Sjis, CodesWithoutACharacter) {
    for (std::uint16_t code : NO_CHARACTER) {
        EXPECT_EQ(sjis_to_unicode(code), U'\uFFFD') << std::hex << code;
    }
    for (char32_t ch : {U'\u0080', U'\u02DC', U'\u223C', U'\U0001F600', U'\uE000'}) {
        EXPECT_EQ(unicode_to_sjis(ch), 0) << std::hex << static_cast<unsigned>(ch);
    }
}

// Over the whole table: a code chosen for encoding decodes to a character that encodes back
// to it, and every code's character survives a trip out to UTF-8 and back in.
TEST(Sjis, WholeTableRoundTrips) {
    for (const SjisPair& pair : UNICODE_TO_SJIS) {
        EXPECT_EQ(unicode_to_sjis(sjis_to_unicode(pair.code)), pair.code) << std::hex << pair.code;
    }
    for (const SjisPair& pair : SJIS_TO_UNICODE) {
        const std::string sjis{static_cast<char>(pair.code >> 8u),
                               static_cast<char>(pair.code & 0xFFu)};
        const std::string back = utf8_to_sjis(sjis_to_utf8(sjis));
        EXPECT_EQ(sjis_to_utf8(back), utf8_encode(pair.unicode)) << std::hex << pair.code;
    }
}

struct TextCase {
    std::string_view from;
    std::string_view to;
};

TEST(Sjis, DecodesTexts) {
    const TextCase cases[] = {
        {"\x83\x8B\x81\x5B\x83\x8C\x83\x62\x83\x67", "ルーレット"},
        {"C:\\Q7~1", "C:\\Q7~1"},
        {"\x1B[0m\r\n\t\x7F", "\x1B[0m\r\n\t\x7F"},
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
        {"\xB6\xDD\xC0\xDD", "ｶﾝﾀﾝ"},
        // A valid pair with no character is one replacement.
        {"\x85\xA0x", "\uFFFDx"},
        // A lead before a byte that cannot trail, or at the end, is replaced alone.
        {"\x82\x20\x82\xA0", "\uFFFD \u3042"},
        {"\x82\xFD\x82\xA0", "\uFFFD\uFFFD\u3042"},
        {"ab\x88", "ab\uFFFD"},
        {"\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(sjis_to_utf8(c.from), c.to) << hex(c.from);
}

TEST(Sjis, EncodesTexts) {
    const TextCase cases[] = {
        {"ルーレット", "\x83\x8B\x81\x5B\x83\x8C\x83\x62\x83\x67"},
        {"C:\\Q7~1", "C:\\Q7~1"},
        {"\x1B[0m\r\n\t\x7F", "\x1B[0m\r\n\t\x7F"},
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
        {"ｶﾝﾀﾝ", "\xB6\xDD\xC0\xDD"},
        {"〜￥¥", "\x81\x60\x81\x8F\x81\x8F"},
        // No Shift-JIS form.
        {"a😀b\u00C0", "a\x81\xAC"
                      "b\x81\xAC"},
        // Malformed: a stray continuation byte, a byte that starts nothing, each once.
        {"a\x80\xBF"
         "b",
         "a\x81\xAC\x81\xAC"
         "b"},
        {"\xF8\xFF", "\x81\xAC\x81\xAC"},
        // Cut short: the lead and what followed it are one bad sequence.
        {"\xE3\x81"
         "a",
         "\x81\xAC"
         "a"},
        {"x\xE3", "x\x81\xAC"},
        // Overlong forms, a surrogate and a value past U+10FFFF are one bad sequence each.
        {"\xC0\xAF\xE0\x80\xAF", "\x81\xAC\x81\xAC"},
        {"\xED\xA0\x80", "\x81\xAC"},
        {"\xF4\x90\x80\x80", "\x81\xAC"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(hex(utf8_to_sjis(c.from)), hex(c.to)) << hex(c.from);
}

TEST(Sjis, EncodesCharactersAsUtf8) {
    EXPECT_EQ(utf8_encode(U'A'), "A");
    EXPECT_EQ(utf8_encode(U'\u00A5'), "\xC2\xA5");
    EXPECT_EQ(utf8_encode(U'\u3042'), "\xE3\x81\x82");
    EXPECT_EQ(utf8_encode(U'\U0001F600'), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8_encode(char32_t{0xD800}), "\uFFFD");
    EXPECT_EQ(utf8_encode(char32_t{0x110000}), "\uFFFD");
}

} // namespace
