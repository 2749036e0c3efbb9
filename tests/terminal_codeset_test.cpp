// The terminal's character set: the locale's names for it, and the game's text both ways in
// EUC-JP and Shift-JIS, escape sequences and ASCII untouched.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "hosts/terminal/codeset.h"
#include "platform/sjis.h"

namespace {

// Runs tables of cases through three functions: `codeset_named` turns a locale's name into a
// `Codeset`, `to_terminal_codeset` converts UTF-8 for output, and `from_terminal_codeset` converts
// typed bytes back. The last one adds its result to `utf8` and keeps an unfinished character's
// bytes in `pending`, so a caller must pass the same `pending` to each read of one stream.
TEST(TerminalCodeset, TheLocalesNamesForTheThreeCodesets) {
    struct NameCase {
        const char* name;
        bool known;
        Codeset codeset;
    };
    const NameCase cases[] = {
        {"UTF-8", true, CODESET_UTF8},          {"utf8", true, CODESET_UTF8},
        {"ANSI_X3.4-1968", true, CODESET_UTF8}, // the C locale: no terminal's set at all
        {"EUC-JP", true, CODESET_EUC_JP},       {"eucJP", true, CODESET_EUC_JP},
        {"SHIFT_JIS", true, CODESET_SHIFT_JIS}, {"SJIS", true, CODESET_SHIFT_JIS},
        {"CP932", true, CODESET_SHIFT_JIS},     {"ISO-8859-1", false, CODESET_UTF8},
        {"KOI8-R", false, CODESET_UTF8},        {"EUC-KR", false, CODESET_UTF8},
        {"GB18030", false, CODESET_UTF8},
    };
    for (const NameCase& c : cases) {
        Codeset codeset = CODESET_UTF8;
        EXPECT_EQ(codeset_named(c.name, codeset), c.known) << c.name;
        // In rows with `known` false the `codeset` column is only a filler and is not compared.
        if (c.known) {
            EXPECT_EQ(codeset, c.codeset) << c.name;
        }
    }
}

// Asking the locale for its codeset leaves the program's own locale as it was, whatever it is.
TEST(TerminalCodeset, AskingTheLocaleLeavesTheProgramsLocaleAlone) {
    const char* at_start = std::setlocale(LC_CTYPE, nullptr);
    const std::string before = at_start ? at_start : "C";
    for (const char* locale : {"C.UTF-8", "C"}) {
        if (!std::setlocale(LC_CTYPE, locale)) continue;
        const std::string set = std::setlocale(LC_CTYPE, nullptr);
        locale_codeset_name();
        EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), set) << locale;
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

// `euc_jp` and `shift_jis` are raw bytes, used first as the expected output and then as input, so
// a row may hold only characters that both sets can encode and give back unchanged.
struct TextCase {
    const char* what;
    const char* utf8;
    const char* euc_jp;
    const char* shift_jis;
};

// Both ways: the same bytes the terminal shows are the bytes it sends for the same text.
constexpr TextCase BOTH_WAYS[] = {
    {"ASCII and an escape sequence", "\x1b[1;2Hab~\\", "\x1b[1;2Hab~\\", "\x1b[1;2Hab~\\"},
    {"kana and kanji", "あ漢", "\xa4\xa2\xb4\xc1", "\x82\xa0\x8a\xbf"},
    {"full-width letters and a rule", "Ｑ─", "\xa3\xd1\xa8\xa1", "\x82\x70\x84\x9f"},
    {"half-width katakana", "ｿﾞ", "\x8e\xbf\x8e\xde", "\xbf\xde"},
    {"the last row of the second level", "熙", "\xf4\xa6", "\xea\xa4"},
    {"a trail byte in ASCII's range", "腕ソ", "\xcf\xd3\xa5\xbd", "\x98\x72\x83\x5c"},
};

TEST(TerminalCodeset, TheGamesTextGoesOutAndComesBackAsTheSameCharacters) {
    for (const TextCase& c : BOTH_WAYS) {
        EXPECT_EQ(to_terminal_codeset(CODESET_EUC_JP, c.utf8), c.euc_jp) << c.what;
        EXPECT_EQ(to_terminal_codeset(CODESET_SHIFT_JIS, c.utf8), c.shift_jis) << c.what;
        EXPECT_EQ(to_terminal_codeset(CODESET_UTF8, c.utf8), c.utf8) << c.what;
        for (auto [codeset, bytes] :
             {std::pair{CODESET_EUC_JP, c.euc_jp}, std::pair{CODESET_SHIFT_JIS, c.shift_jis}}) {
            std::string pending, utf8;
            from_terminal_codeset(codeset, pending, bytes, utf8);
            EXPECT_EQ(utf8, c.utf8) << c.what;
            // Complete text must leave no byte waiting, or it would be joined to the next read.
            EXPECT_TRUE(pending.empty()) << c.what;
        }
    }
    // Checked in one direction only: the emoji goes out as a substitute character, so it could not
    // come back as itself.
    EXPECT_EQ(to_terminal_codeset(CODESET_EUC_JP, "😀"), "\xa2\xae") << "none: 〓";
    EXPECT_EQ(to_terminal_codeset(CODESET_SHIFT_JIS, "😀"), "\x81\xac");
}

// Every character of JIS X 0208: its EUC-JP bytes read from the terminal are the character of
// its Shift-JIS code (worked out here from the row and the cell, not by the program), and the
// character goes back out as the same EUC-JP bytes.
TEST(TerminalCodeset, EveryCharacterOfJisX0208BothWaysInEucJp) {
    int checked = 0;
    for (int j1 = 0x21; j1 <= 0x7E; ++j1)
        for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
            const int row = j1 - 0x20;
            const int s1 = row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2;
            const int s2 = row % 2 ? j2 - 0x21 + (j2 < 0x60 ? 0x40 : 0x41) : j2 - 0x21 + 0x9F;
            const std::string sjis{static_cast<char>(s1), static_cast<char>(s2)};
            const std::string utf8 = sjis_to_utf8(sjis);
            // Codes the PC's table leaves empty, and those it shares with another code.
            if (utf8 == "〓" && sjis != "\x81\xac") continue;
            if (utf8_to_sjis(utf8) != sjis) continue;
            const std::string euc{static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
            std::string pending, read;
            from_terminal_codeset(CODESET_EUC_JP, pending, euc, read);
            EXPECT_EQ(read, utf8) << std::hex << "JIS " << j1 << j2;
            EXPECT_EQ(to_terminal_codeset(CODESET_EUC_JP, utf8), euc)
                << std::hex << "JIS " << j1 << j2;
            ++checked;
        }
    EXPECT_GT(checked, 6800); // the 6,879 characters of JIS X 0208
}

TEST(TerminalCodeset, TypedBytesCutBetweenReadsOrBroken) {
    struct InCase {
        const char* what;
        Codeset codeset;
        std::string first, second; // two reads
        std::string utf8;
    };
    // In the third row 0x82 yields nothing at first and waits; the next read completes it as 82
    // A0, あ, and z follows. A broken character becomes 0xFF, a byte valid UTF-8 never contains,
    // while the ESC or control byte that broke it is kept, so a key's sequence survives.
    const InCase cases[] = {
        {"EUC-JP cut after its first byte", CODESET_EUC_JP, "a\xa4", "\xa2", "aあ"},
        {"EUC-JP kana cut after its shift", CODESET_EUC_JP, "\x8e", "\xb1", "ｱ"},
        {"Shift-JIS cut after its lead byte", CODESET_SHIFT_JIS, "\x82", "\xa0z", "あz"},
        {"Shift-JIS trail byte in ASCII's range", CODESET_SHIFT_JIS, "\x83\x5c", "", "ソ"},
        {"EUC-JP broken by ESC", CODESET_EUC_JP, "\xa4\x1b[A", "", "\xff\x1b[A"},
        {"Shift-JIS broken by a control byte", CODESET_SHIFT_JIS, "\x82\r", "", "\xff\r"},
        {"a byte that starts nothing", CODESET_SHIFT_JIS, "\x80\xfd", "", "\xff\xff"},
        {"a supplementary kanji (three bytes)", CODESET_EUC_JP, "\x8f\xb0", "\xa1", "〓"},
    };
    for (const InCase& c : cases) {
        std::string pending, utf8;
        from_terminal_codeset(c.codeset, pending, c.first, utf8);
        // An empty second read must add nothing and leave the first result as it was.
        from_terminal_codeset(c.codeset, pending, c.second, utf8);
        EXPECT_EQ(utf8, c.utf8) << c.what;
        EXPECT_TRUE(pending.empty()) << c.what;
    }
}

} // namespace
