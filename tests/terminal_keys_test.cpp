// The terminal's keys as the PC's: escape sequences of the common terminals, split reads, the
// lone ESC before and after its timeout, UTF-8 text as Shift-JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminfo_keys.h"
#include "platform/sjis_literal.h"

namespace {

// Bytes arriving at one time.
struct Arrival {
    std::int64_t time_ms;
    std::string bytes;
};

// The keys as a line of text: <n> for PC key n, the bytes of others as they are, with
// control bytes as ^X, ~ for a redraw, [key] for the host's key to the screen and ?x for
// the speech's own key x.
std::string describe(const std::vector<TerminalKey>& keys) {
    std::string text;
    for (const TerminalKey& key : keys) {
        if (key.own == TerminalKey::REDRAW) {
            text += "~";
        } else if (key.own == TerminalKey::SCREEN_KEY) {
            text += "[key]";
        } else if (key.ask != SpeechAsk::none) {
            text += std::string("?") + static_cast<char>(key.ask);
        } else if (key.pc_key) {
            text.append("<").append(std::to_string(key.pc_key)).append(">");
        } else {
            for (char c : key.bytes) {
                auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20)
                    text += std::string("^") + static_cast<char>(byte + '@');
                else
                    text += c;
            }
        }
        text += ' ';
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// Feeds the arrivals, then lets `settle_ms` pass after the last one.
std::string decode(const std::vector<Arrival>& arrivals, KeyFlavour flavour = FLAVOUR_XTERM,
                   std::int64_t settle_ms = 1000) {
    KeyDecoder decoder;
    decoder.flavour = flavour;
    std::vector<TerminalKey> keys;
    std::int64_t last = 0;
    for (const Arrival& arrival : arrivals) {
        for (char c : arrival.bytes)
            decode_key_byte(decoder, static_cast<unsigned char>(c), arrival.time_ms, keys);
        last = arrival.time_ms;
    }
    decode_key_timeout(decoder, last + settle_ms, keys);
    return describe(keys);
}

std::string decode(const std::string& bytes, KeyFlavour flavour = FLAVOUR_XTERM) {
    return decode({{0, bytes}}, flavour);
}

// The same, for a terminal whose terminfo entry names `named`.
std::string decode_named(const std::string& bytes, KeyFlavour flavour,
                         const std::vector<NamedKey>& named) {
    KeyDecoder decoder;
    decoder.flavour = flavour;
    decoder.named = named;
    std::vector<TerminalKey> keys;
    for (char c : bytes) decode_key_byte(decoder, static_cast<unsigned char>(c), 0, keys);
    decode_key_timeout(decoder, 1000, keys);
    return describe(keys);
}

struct SequenceCase {
    const char* terminal;
    const char* bytes;
    const char* keys;
};

// PC keys: 1-10 F1-F10, 11-20 Shift+F1-F10, 21 ROLL UP, 22 ROLL DOWN, 23 INS, 24 DEL,
// 25 up, 26 left, 27 right, 28 down, 29 HOME/CLR, 30 HELP, 31 SHIFT+HOME/CLR.
constexpr SequenceCase XTERM_LIKE[] = {
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", "<1> <2> <3> <4>"},
    {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<5> <6> <7> <8> <9> <10>"},
    {"xterm", "\x1b[1;2P\x1b[1;2Q\x1b[1;2R\x1b[1;2S", "<11> <12> <13> <14>"},
    {"xterm", "\x1b[15;2~\x1b[17;2~\x1b[18;2~\x1b[19;2~\x1b[20;2~\x1b[21;2~",
     "<15> <16> <17> <18> <19> <20>"},
    {"xterm", "\x1b[A\x1b[D\x1b[C\x1b[B", "<25> <26> <27> <28>"},
    {"xterm application cursor", "\x1bOA\x1bOD\x1bOC\x1bOB", "<25> <26> <27> <28>"},
    {"xterm with modifiers", "\x1b[1;5A\x1b[1;2B", "<25> <28>"},
    {"xterm", "\x1b[H\x1b[1;2H\x1b[F", "<29> <31> <30>"},
    {"xterm application", "\x1bOH\x1bOF", "<29> <30>"},
    {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "<23> <24> <22> <21>"},
    {"VTE old Shift+F1", "\x1bO2P\x1bO2S", "<11> <14>"},
    {"Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "<1> <2> <3> <4> <5>"},
    {"Linux console", "\x1b[1~\x1b[4~", "<29> <30>"},
    {"Linux console Shift+F1..F8", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~",
     "<11> <12> <13> <14> <15> <18>"},
    {"screen and tmux", "\x1b[1~\x1b[4~\x1bOP\x1b[1;2P", "<29> <30> <1> <11>"},
    {"keys the PC lacks are dropped", "\x1b[23~\x1b[24;2~\x1b[E\x1b[Z\x1b[200~", ""},
    // F12, which the PC lacks too, is the host's own: never a key of the game's.
    {"F12 is the host's key to the screen", "\x1b[24~1", "[key] 1"},
    {"keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", "^M 0 9 +"},
};

constexpr SequenceCase RXVT[] = {
    {"rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "<1> <2> <3> <4> <5>"},
    {"rxvt Shift+F1..F10", "\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~",
     "<11> <12> <13> <14> <15> <16> <17> <18>"},
    {"rxvt Shift+F9, F10", "\x1b[33~\x1b[34~", "<19> <20>"},
    {"rxvt Home, Shift+Home, End", "\x1b[7~\x1b[7$\x1b[8~", "<29> <31> <30>"},
    {"rxvt shifted arrows", "\x1b[a\x1b[d", "<25> <26>"},
    {"rxvt Shift+F11 is no PC key", "\x1b[23$", ""},
};

TEST(TerminalKeys, SequencesOfTheCommonTerminalsBecomePcKeys) {
    for (const SequenceCase& c : XTERM_LIKE) EXPECT_EQ(decode(c.bytes), c.keys) << c.terminal;
    for (const SequenceCase& c : RXVT)
        EXPECT_EQ(decode(c.bytes, FLAVOUR_RXVT), c.keys) << c.terminal;
    EXPECT_EQ(key_flavour_for("rxvt-unicode-256color"), FLAVOUR_RXVT);
    EXPECT_EQ(key_flavour_for("xterm-256color"), FLAVOUR_XTERM);
    EXPECT_EQ(key_flavour_for("st-256color"), FLAVOUR_ST);
    EXPECT_EQ(key_flavour_for("st"), FLAVOUR_ST);
    EXPECT_EQ(key_flavour_for("stterm"), FLAVOUR_XTERM);
    EXPECT_EQ(key_flavour_for(nullptr), FLAVOUR_XTERM);
}

TEST(TerminalKeys, PlainKeys) {
    EXPECT_EQ(decode("a1 "), "a 1  ");
    EXPECT_EQ(decode("\x7f\x08"), "^H ^H") << "Backspace either way sends 8";
    EXPECT_EQ(decode("\r\n"), "^M ^M") << "Enter sends 13";
    EXPECT_EQ(decode("\t"), "^I");
    EXPECT_EQ(decode("\x0c"), "~") << "Ctrl-L draws the screen again";
    // Ctrl-R, Ctrl-P, Ctrl-T, Ctrl-V: the speech's again, back, state and hints; the
    // letters next to them stay the game's bytes.
    EXPECT_EQ(decode("\x12\x10\x14\x16\x11\x13"), "?a ?b ?s ?h ^Q ^S");
}

TEST(TerminalKeys, EscIsAlwaysTheEscKey) {
    EXPECT_EQ(decode("\x1b"), "^[");
    EXPECT_EQ(decode("\x1b"
                     "a"),
              "^[ a")
        << "never Alt";
    EXPECT_EQ(decode("\x1b\x1b"), "^[ ^[");
    EXPECT_EQ(decode("\x1b\x1b[A"), "^[ <25>");
    EXPECT_EQ(decode("\x1b[\x1b"), "^[ [ ^[") << "a sequence broken by ESC";
}

TEST(TerminalKeys, SequencesSplitAcrossReadsComplete) {
    EXPECT_EQ(decode({{0, "\x1b"}, {1, "["}, {2, "1"}, {3, "5;2~"}}), "<15>");
    EXPECT_EQ(decode({{0, "\x1b[1"}, {49, ";2P"}}), "<11>") << "within the 50 ms";
    EXPECT_EQ(decode({{0, "x\x1bO"}, {10, "P"}}), "x <1>");
}

TEST(TerminalKeys, ALoneEscBeforeAndAfterItsTimeout) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    decode_key_byte(decoder, 0x1b, 100, keys);
    EXPECT_EQ(key_decoder_deadline(decoder), 100 + KEY_SEQUENCE_TIMEOUT_MS);
    decode_key_timeout(decoder, 149, keys);
    EXPECT_TRUE(keys.empty()) << "still waiting for the rest of a sequence";
    decode_key_timeout(decoder, 150, keys);
    ASSERT_EQ(describe(keys), "^[");
    EXPECT_EQ(keys[0].time_ms, 100) << "stamped with its arrival";
    EXPECT_EQ(key_decoder_deadline(decoder), -1);

    // ESC and then "[A" a moment apart (a person typing during a tune) are three keys.
    EXPECT_EQ(decode({{0, "\x1b"}, {51, "[A"}}), "^[ [ A");
    // ESC and "a" a moment apart: ESC and "a".
    EXPECT_EQ(decode({{0, "\x1b"}, {300, "a"}}), "^[ a");
    // A cut sequence after the timeout is given out as its bytes.
    EXPECT_EQ(decode({{0, "\x1b[1;"}, {60, "2P"}}), "^[ [ 1 ; 2 P");
}

TEST(TerminalKeys, TextArrivesAsShiftJis) {
    EXPECT_EQ(decode("あ漢"), std::string("あ"_sj) + " " + std::string("漢"_sj));
    EXPECT_EQ(decode("ｿﾞ"), std::string("ｿ"_sj) + " " + std::string("ﾞ"_sj))
        << "half-width katakana are one byte each";
    // An input method may hand over a character split across reads.
    EXPECT_EQ(decode({{0, "\xe3"}, {1, "\x81"}, {2, "\x82"}}), std::string("あ"_sj));
    EXPECT_EQ(decode("😀"), std::string("〓"_sj)) << "no Shift-JIS form";
    EXPECT_EQ(decode("\xe3\x81"
                     "a"),
              std::string("〓"_sj) + " a")
        << "broken UTF-8";
    EXPECT_EQ(decode("\xff"), std::string("〓"_sj));
    // One bad sequence is one 〓, read as the command line and the key script read it: an
    // overlong form, a lone continuation byte.
    EXPECT_EQ(decode("\xc0\x80"
                     "a"),
              std::string("〓"_sj) + " a");
    EXPECT_EQ(decode("\x80"
                     "a"),
              std::string("〓"_sj) + " a");
    EXPECT_EQ(decode({{0, "\xe3\x81"}}), std::string("〓"_sj)) << "cut off and never finished";
}

// Terminals as they are met: the key strings their terminfo entries name (copied from the
// entries), and the bytes each sends for a key, with the keypad in application mode as the
// game puts it and, for st, in its normal mode too (as where the entry is missing).
struct TerminalCase {
    const char* term;
    std::map<std::string, std::string> entry;
    struct Press {
        const char* key;
        const char* bytes;
        const char* keys; // as `describe` has them
    };
    std::vector<Press> presses;
};

const std::map<std::string, std::string> XTERM_ENTRY = {
    {"smkx", "\x1b[?1h\x1b="}, {"rmkx", "\x1b[?1l\x1b>"}, {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},
    {"kcub1", "\x1bOD"},       {"kcuf1", "\x1bOC"},       {"khome", "\x1bOH"},  {"kend", "\x1bOF"},
    {"kHOM", "\x1b[1;2H"},     {"kich1", "\x1b[2~"},      {"kdch1", "\x1b[3~"}, {"kpp", "\x1b[5~"},
    {"knp", "\x1b[6~"},        {"kf1", "\x1bOP"},         {"kf4", "\x1bOS"},    {"kf5", "\x1b[15~"},
    {"kf10", "\x1b[21~"},      {"kf13", "\x1b[1;2P"},     {"kmous", "\x1b[<"},
};

const TerminalCase TERMINALS[] = {
    {"st-256color",
     {{"smkx", "\x1b[?1h\x1b="},
      {"rmkx", "\x1b[?1l\x1b>"},
      {"kcuu1", "\x1bOA"},
      {"kcub1", "\x1bOD"},
      {"khome", "\x1b[1~"},
      {"kend", "\x1b[4~"},
      {"kHOM", "\x1b[1;2H"},
      {"kich1", "\x1b[2~"},
      {"kdch1", "\x1b[3~"},
      {"kpp", "\x1b[5~"},
      {"knp", "\x1b[6~"},
      {"kf1", "\x1bOP"},
      {"kf5", "\x1b[15~"},
      {"kf13", "\x1b[1;2P"}},
     {{"Insert", "\x1b[2~", "<23>"},
      {"Delete", "\x1b[3~", "<24>"},
      {"Insert, keypad normal", "\x1b[4h", "<23>"},
      {"Delete, keypad normal", "\x1b[P", "<24>"},
      {"Home, End", "\x1b[1~\x1b[4~", "<29> <30>"},
      {"Shift+Home", "\x1b[1;2H", "<31>"},
      {"up, left", "\x1bOA\x1bOD", "<25> <26>"},
      {"F1, F5, Shift+F1", "\x1bOP\x1b[15~\x1b[1;2P", "<1> <5> <11>"},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~", "<22> <21>"},
      {"keypad Enter and digits", "\x1bOM\x1bOq", "^M 1"}}},
    {"xterm-256color",
     XTERM_ENTRY,
     {{"Insert, Delete", "\x1b[2~\x1b[3~", "<23> <24>"},
      {"Home, End, Shift+Home", "\x1bOH\x1bOF\x1b[1;2H", "<29> <30> <31>"},
      {"arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "<25> <28> <27> <26>"},
      {"F1, F4, F5, F10", "\x1bOP\x1bOS\x1b[15~\x1b[21~", "<1> <4> <5> <10>"},
      {"Shift+F1, Shift+F3, Shift+F10", "\x1b[1;2P\x1b[1;2R\x1b[21;2~", "<11> <13> <20>"},
      {"Shift+F4 as F16", "\x1b[29~", "<14>"},
      {"a capability no key", "\x1b[<0;1;1M", ""}}},
    {"rxvt-unicode-256color",
     {{"smkx", "\x1b="},
      {"rmkx", "\x1b>"},
      {"kcuu1", "\x1b[A"},
      {"khome", "\x1b[7~"},
      {"kend", "\x1b[8~"},
      {"kHOM", "\x1b[7$"},
      {"kich1", "\x1b[2~"},
      {"kdch1", "\x1b[3~"},
      {"kf1", "\x1b[11~"},
      {"kf10", "\x1b[21~"}},
     {{"Home, End, Shift+Home", "\x1b[7~\x1b[8~\x1b[7$", "<29> <30> <31>"},
      {"Insert, Delete, Shift+Delete", "\x1b[2~\x1b[3~\x1b[3$", "<23> <24> <24>"},
      {"F1, F10", "\x1b[11~\x1b[21~", "<1> <10>"},
      {"Shift+F1, Shift+F10", "\x1b[23~\x1b[34~", "<11> <20>"},
      {"up, shifted up", "\x1b[A\x1b[a", "<25> <25>"}}},
    {"xterm-256color (VTE)",
     XTERM_ENTRY,
     {{"Home, End", "\x1bOH\x1bOF", "<29> <30>"},
      {"Home, End, the cursor keys in normal mode", "\x1b[H\x1b[F", "<29> <30>"},
      {"Insert, Delete", "\x1b[2~\x1b[3~", "<23> <24>"},
      {"F1, Shift+F1, Shift+F1 of old", "\x1bOP\x1b[1;2P\x1bO2P", "<1> <11> <11>"},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~", "<22> <21>"}}},
    {"xterm-kitty",
     {{"smkx", "\x1b[?1h"},
      {"rmkx", "\x1b[?1l"},
      {"kcuu1", "\x1bOA"},
      {"khome", "\x1bOH"},
      {"kend", "\x1bOF"},
      {"kHOM", "\x1b[1;2H"},
      {"kich1", "\x1b[2~"},
      {"kdch1", "\x1b[3~"},
      {"kf1", "\x1bOP"},
      {"kf3", "\x1bOR"},
      {"kf5", "\x1b[15~"}},
     {{"Home, End, Shift+Home", "\x1bOH\x1bOF\x1b[1;2H", "<29> <30> <31>"},
      {"Insert, Delete", "\x1b[2~\x1b[3~", "<23> <24>"},
      {"F1, F3, F5", "\x1bOP\x1bOR\x1b[15~", "<1> <3> <5>"},
      {"Shift+F3, not a position", "\x1b[1;2R", "<13>"},
      {"arrows", "\x1bOA\x1bOD", "<25> <26>"}}},
    {"linux",
     {{"kcuu1", "\x1b[A"},
      {"khome", "\x1b[1~"},
      {"kend", "\x1b[4~"},
      {"kich1", "\x1b[2~"},
      {"kdch1", "\x1b[3~"},
      {"kf1", "\x1b[[A"},
      {"kf5", "\x1b[[E"},
      {"kf6", "\x1b[17~"}},
     {{"F1, F5, F6", "\x1b[[A\x1b[[E\x1b[17~", "<1> <5> <6>"},
      {"Shift+F1, Shift+F8", "\x1b[25~\x1b[34~", "<11> <18>"},
      {"Home, End, Insert, Delete", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~", "<29> <30> <23> <24>"},
      {"up", "\x1b[A", "<25>"}}},
};

TEST(TerminalKeys, EachTerminalsKeysAsItsEntryNamesThem) {
    for (const TerminalCase& terminal : TERMINALS) {
        SCOPED_TRACE(terminal.term);
        TerminfoKeys found = terminfo_keys_from([&](const char* capability) -> const char* {
            auto at = terminal.entry.find(capability);
            return at == terminal.entry.end() ? nullptr : at->second.c_str();
        });
        // The keypad put in application mode where the entry says how, and back.
        auto entry_has = [&](const char* capability) { return terminal.entry.count(capability); };
        EXPECT_EQ(found.keypad_on, entry_has("smkx") ? terminal.entry.at("smkx") : "");
        EXPECT_EQ(found.keypad_off, entry_has("rmkx") ? terminal.entry.at("rmkx") : "");
        KeyFlavour flavour = key_flavour_for(terminal.term);
        for (const TerminalCase::Press& press : terminal.presses) {
            EXPECT_EQ(decode_named(press.bytes, flavour, found.keys), press.keys) << press.key;
            // Read by the sequences alone (no entry), the same keys.
            EXPECT_EQ(decode_named(press.bytes, flavour, {}), press.keys)
                << press.key << ", without the entry";
        }
    }
}

// What the entry names wins over the sequences, whatever the sequence would be; what is not a
// plain escape sequence of a key's length is not taken from it.
TEST(TerminalKeys, AnEntrysStringsAreReadAsItNamesThem) {
    const std::map<std::string, std::string> entry = {
        {"kich1", "\x1b[4h"},                      // st's Insert in the keypad's normal mode
        {"kdch1", "\x1bOw"},                       // a keypad digit otherwise
        {"kf2", "\x1b[[B"},                        // the Linux console's
        {"kf3", "\x1bY"},                          // no sequence of any other terminal
        {"khome", "\x1b[1~$<5>"},                  // padding
        {"kf4", "\x1bZ$<2>"},                      // padding, on what only an entry makes a key
        {"kend", "\x1b\x01"},                      // a control byte
        {"kpp", "\x1b[5~\x1b[5~"},                 // two sequences
        {"knp", "\x1b[123456789012345678901234~"}, // longer than any key
        {"smkx", "\x1b[?1h"},                      // no rmkx: the keypad is left alone
    };
    TerminfoKeys found = terminfo_keys_from([&](const char* capability) -> const char* {
        auto at = entry.find(capability);
        return at == entry.end() ? nullptr : at->second.c_str();
    });
    EXPECT_EQ(found.keypad_on, "");
    EXPECT_EQ(found.keypad_off, "");
    // A string for the terminal to act on (here: to set the clipboard) is no keypad mode.
    const std::map<std::string, std::string> osc = {{"smkx", "\x1b]52;c;eA==\x1b\\"},
                                                    {"rmkx", "\x1b[?1l"}};
    TerminfoKeys from_osc = terminfo_keys_from([&](const char* capability) -> const char* {
        auto at = osc.find(capability);
        return at == osc.end() ? nullptr : at->second.c_str();
    });
    EXPECT_EQ(from_osc.keypad_on, "");
    EXPECT_EQ(from_osc.keypad_off, "");
    EXPECT_EQ(decode_named("\x1b[4h\x1bOw\x1b[[B\x1bY", FLAVOUR_XTERM, found.keys),
              "<23> <24> <2> <3>");
    for (const NamedKey& key : found.keys)
        EXPECT_EQ(key.bytes.find("$<"), std::string::npos) << "taken with its padding";
    EXPECT_EQ(decode_named("\x1b[1~\x1b[5~\x1b[6~", FLAVOUR_XTERM, found.keys), "<29> <22> <21>")
        << "the strings not taken are read as sequences";
    // Without the entry the same bytes are ESC and a letter.
    EXPECT_EQ(decode_named("\x1bY", FLAVOUR_XTERM, {}), "^[ Y");
}

// The database's entry for xterm, which ncurses' base set always has.
TEST(TerminalKeys, TheDatabaseEntryOfXtermIsRead) {
    TerminfoKeys found;
    ASSERT_TRUE(read_terminfo_keys("xterm-256color", found));
    EXPECT_EQ(found.keypad_on, "\x1b[?1h\x1b=");
    EXPECT_EQ(found.keypad_off, "\x1b[?1l\x1b>");
    EXPECT_EQ(decode_named("\x1b[2~\x1bOH\x1bOP", FLAVOUR_XTERM, found.keys), "<23> <29> <1>");
    EXPECT_FALSE(read_terminfo_keys("no-such-terminal", found));
    EXPECT_TRUE(found.keys.empty());
    EXPECT_FALSE(read_terminfo_keys(nullptr, found));
    EXPECT_FALSE(read_terminfo_keys("", found));
}

// The answer to the width question asked at start-up, awaited until 2000 ms, among the keys.
struct ReportCase {
    const char* what;
    std::vector<Arrival> arrivals;
    int column; // what the decoder heard: 0 nothing
    const char* keys;
};

TEST(TerminalKeys, TheCursorPositionReportIsTakenOutOfTheKeys) {
    const ReportCase cases[] = {
        {"a proper reply", {{5, "\x1b[1;2R"}}, 2, ""},
        {"wide", {{5, "\x1b[1;3R"}}, 3, ""},
        {"split across reads", {{5, "\x1b[1"}, {30, ";3"}, {40, "R"}}, 3, ""},
        {"after the 200 ms start-up waits, still in time", {{1500, "\x1b[1;2R"}}, 2, ""},
        {"too late: Shift+F3, as xterm sends it", {{2500, "\x1b[1;2R"}}, 0, "<13>"},
        {"keys before and after", {{1, "ab\x1b[A"}, {5, "\x1b[1;2Rc"}}, 2, "a b <25> c"},
        {"a lone ESC before", {{0, "\x1b"}, {100, "\x1b[1;3R"}}, 3, "^["},
        {"only one answer is taken", {{5, "\x1b[1;2R\x1b[1;2R"}}, 2, "<13>"},
        {"no column: a key", {{5, "\x1b[5R"}}, 0, "<3>"},
        {"garbage stays the keys it is",
         {{5, "\x1b[?1;2c\x1b[1;2;3R\x1b[;2R"}},
         0,
         "<27> <13> <13>"},
        {"a cut reply given up", {{5, "\x1b[1;"}, {100, "2R"}}, 0, "^[ [ 1 ; 2 R"},
    };
    for (const ReportCase& c : cases) {
        KeyDecoder decoder;
        decoder.report_until_ms = 2000;
        std::vector<TerminalKey> keys;
        for (const Arrival& arrival : c.arrivals)
            for (char byte : arrival.bytes)
                decode_key_byte(decoder, static_cast<unsigned char>(byte), arrival.time_ms, keys);
        decode_key_timeout(decoder, 5000, keys);
        EXPECT_EQ(decoder.reported_column, c.column) << c.what;
        EXPECT_EQ(describe(keys), c.keys) << c.what;
    }
    EXPECT_EQ(decode("\x1b[1;2R"), "<13>") << "nothing awaited: Shift+F3";
}

// Two questions at start-up (the width of an ambiguous glyph, then of a line of the terminal's
// line-drawing set): two answers taken, in the order they came, and no more.
TEST(TerminalKeys, TwoAwaitedReportsAreTakenInOrder) {
    KeyDecoder decoder;
    decoder.report_until_ms = 2000;
    decoder.reports_awaited = 2;
    std::vector<TerminalKey> keys;
    for (char byte : std::string("\x1b[1;3Rx\x1b[1;2R\x1b[1;2R"))
        decode_key_byte(decoder, static_cast<unsigned char>(byte), 5, keys);
    decode_key_timeout(decoder, 5000, keys);
    EXPECT_EQ(decoder.reported_column, 3);
    EXPECT_EQ(decoder.second_reported_column, 2);
    EXPECT_EQ(decoder.report_until_ms, -1);
    EXPECT_EQ(describe(keys), "x <13>") << "the third is Shift+F3";
}

// The terminal's answers about its modes, asked at start-up: taken out of the keys whenever
// they come, whole or split, and never read as keys; rxvt's shifted keys still end in '$'.
TEST(TerminalKeys, AnswersAboutModesAreTakenOutOfTheKeys) {
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
        std::vector<ModeReport> reports;
        const char* keys;
    };
    const Case cases[] = {
        {"synchronized output known, reset", {{5, "\x1b[?2026;2$y"}}, {{2026, 2}}, ""},
        {"unknown", {{5, "\x1b[?2026;0$y"}}, {{2026, 0}}, ""},
        {"several, keys around them",
         {{5, "a\x1b[?7;1$y\x1b[?25;2$yb\x1b[?1049;4$y"}},
         {{7, 1}, {25, 2}, {1049, 4}},
         "a b"},
        {"split across reads", {{5, "\x1b[?20"}, {20, "26;1$"}, {30, "y"}}, {{2026, 1}}, ""},
        {"late: still an answer", {{9000, "\x1b[?2026;1$y"}}, {{2026, 1}}, ""},
        {"rxvt's Shift+Delete stays a key", {{5, "\x1b[3$"}}, {}, "<24>"},
        {"no state: nothing", {{5, "\x1b[?2026$yx"}}, {}, "x"},
        {"a number past any mode: nothing", {{5, "\x1b[?2026;99999999$yx"}}, {}, "x"},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.flavour = FLAVOUR_RXVT;
        std::vector<TerminalKey> keys;
        for (const Arrival& arrival : c.arrivals)
            for (char byte : arrival.bytes)
                decode_key_byte(decoder, static_cast<unsigned char>(byte), arrival.time_ms, keys);
        decode_key_timeout(decoder, 10000, keys);
        EXPECT_EQ(decoder.mode_reports, c.reports) << c.what;
        EXPECT_EQ(describe(keys), c.keys) << c.what;
    }
    // A terminal that answers without end is not listened to without end.
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    for (int i = 0; i < 100; ++i)
        for (char byte : std::string("\x1b[?7;1$y"))
            decode_key_byte(decoder, static_cast<unsigned char>(byte), 5, keys);
    EXPECT_EQ(decoder.mode_reports.size(), MODE_REPORTS_MAX);
    EXPECT_TRUE(keys.empty());
}

// Sequences no terminal sends as a key: numbers past any key's, and noise longer than any
// key. Each is dropped whole, never read as some other key, and what follows is read as ever.
TEST(TerminalKeys, OutOfRangeAndOverlongSequencesAreDroppedWhole) {
    const std::string digits(5000, '9');
    const SequenceCase cases[] = {
        {"a number past an int", "\x1b[99999999999~x", "x"},
        {"2^31", "\x1b[2147483648~x", "x"},
        {"2^32 + 4 is not End", "\x1b[4294967300~x", "x"},
        {"a modifier past an int", "\x1b[1;99999999999A", ""},
        {"SS3 with a huge number", "\x1bO99999999999P", ""},
        {"the largest number still read", "\x1b[1;9999Ax", "<25> x"},
        {"one past it", "\x1b[1;10000Ax", "x"},
        {"a position report past any column, not awaited", "\x1b[1;99999999999R", ""},
        {"noise longer than any key, then a key",
         "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1~\x1b[A", "<25>"},
        {"cut by a control byte after the noise", "\x1b[11111111111111111111111111111111111\rx",
         "^M x"},
        {"cut by ESC after the noise", "\x1b[11111111111111111111111111111111111\x1b[Bx", "<28> x"},
    };
    for (const SequenceCase& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.terminal;
    EXPECT_EQ(decode("\x1b[" + digits + "~z"), "z") << "thousands of digits are one sequence";
    EXPECT_EQ(decode({{0, "\x1b[" + std::string(40, '1')}, {200, "5~"}}), "5 ~")
        << "after a pause the noise is over";

    KeyDecoder decoder;
    decoder.report_until_ms = 2000;
    std::vector<TerminalKey> keys;
    for (char c : std::string("\x1b[1;99999999999R"))
        decode_key_byte(decoder, static_cast<unsigned char>(c), 5, keys);
    EXPECT_EQ(decoder.reported_column, 0) << "an answer past any column is no answer";
    EXPECT_EQ(decoder.report_until_ms, 2000) << "and the real one is still awaited";
}

// A bracketed paste is typed text: its first line, control bytes left out, cut to the 16 bytes
// of the longest field in whole characters; it presses no key of its own.
TEST(TerminalKeys, APasteIsTypedTextCutToTheLongestField) {
    auto paste = [](const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; };
    const std::string long_text(10000, 'x');
    struct PasteCase {
        const char* what;
        std::string bytes;
        const char* keys;
    };
    const PasteCase cases[] = {
        {"short", paste("ab"), "a b"},
        {"empty", paste(""), ""},
        {"a first line only, Enter not pressed", paste("12\r34\r"), "1 2"},
        {"controls, ESC and sequences are text no more", paste("a\x1b[A\tb"), "a [ A b"},
        {"16 bytes of it", paste(long_text), "x x x x x x x x x x x x x x x x"},
        {"keys after the paste are keys", paste("a") + "\x1b[A", "a <25>"},
    };
    for (const PasteCase& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;

    // Full-width characters are two bytes each: eight of them, never half of a ninth.
    std::string kana, kana_sjis;
    for (int i = 0; i < 9; ++i) kana += "あ";
    for (int i = 0; i < 8; ++i) kana_sjis += std::string("あ"_sj) + " ";
    kana_sjis.pop_back();
    EXPECT_EQ(decode(paste("x" + kana)), "x " + kana_sjis.substr(0, kana_sjis.size() - 3))
        << "x and seven full-width characters fill 15 bytes";
    EXPECT_EQ(decode(paste(kana)), kana_sjis);

    // A paste whose end never comes ends when its bytes stop; the next bytes are keys again.
    EXPECT_EQ(decode({{0, "\x1b[200~ab"}, {500, "c"}, {2000, "d"}}), "a b c d");
    EXPECT_EQ(decode({{0, "\x1b[200~"}, {10, "\x1b[201"}, {20, "~"}}), "")
        << "a closing bracket split across reads";
}

} // namespace
