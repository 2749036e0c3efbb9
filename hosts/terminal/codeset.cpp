/*
 * Carries text between UTF-8 and the terminal's codeset, with Shift-JIS as the middle step for
 * whatever is not ASCII. On the way out each UTF-8 character becomes Shift-JIS and, for an EUC-JP
 * terminal, is then recoded by row and column. On the way in whole characters are cut from the
 * bytes first, and an unfinished one waits in the caller's `pending` for the next read. UTF-8
 * terminals get and give their bytes unchanged. The locale's codeset name, matched loosely, tells
 * which codeset applies.
 */
#include "hosts/terminal/codeset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "platform/sjis.h"
#include "platform/sjis_literal.h"

namespace {

// The names compared without case, hyphens and underscores.
std::string squeezed(std::string_view name) {
    std::string out;
    // "eucJP", "EUC-JP" and "euc_jp" all come out as "EUCJP". The cast matters because `toupper`
    // is undefined for negative values.
    for (char c : name)
        if (c != '-' && c != '_')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

constexpr unsigned char EUC_KANA = 0x8E;  // single shift 2: a half-width katakana follows
constexpr unsigned char EUC_3BYTE = 0x8F; // single shift 3: a supplementary kanji follows

// A two-byte Shift-JIS code in EUC-JP; false beyond JIS X 0208's rows (the user's area).
bool sjis_to_euc(unsigned char s1, unsigned char s2, std::string& out) {
    if (s1 >= 0xF0) return false;
    // One lead byte covers two rows of 94 characters. Leads jump from 0x9F to 0xE0, so the upper
    // block moves down by 0x40 to follow on. Example: 0x88 0x9F gives row 7 and `j1` 0x2F; the
    // trail lies in the second half, so `j1` becomes 0x30 and `j2` 0x21, written as 0xB0 0xA1.
    int row = (s1 >= 0xE0 ? s1 - 0x40 : s1) - 0x81;
    int j1 = row * 2 + 0x21;
    int j2;
    if (s2 >= 0x9F) {
        ++j1;
        j2 = s2 - 0x7E;
    } else {
        // Trails skip 0x7F, so those from 0x80 up lose one more: 0x7E gives 0x5F and 0x80 gives
        // 0x60.
        j2 = s2 - 0x1F - (s2 >= 0x80 ? 1 : 0);
    }
    // Checked before anything is appended: on false `out` is unchanged, and the caller can add a
    // substitute.
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return false;
    out += static_cast<char>(j1 | 0x80);
    out += static_cast<char>(j2 | 0x80);
    return true;
}

// Two bytes of EUC-JP (each 0xA1..0xFE) as Shift-JIS.
std::string euc_to_sjis(unsigned char e1, unsigned char e2) {
    int j1 = e1 & 0x7F, j2 = e2 & 0x7F;
    // The reverse of `sjis_to_euc`: 0xB0 0xA1 gives `j1` 0x30 and `j2` 0x21, then 0x18 + 0x70 =
    // 0x88 and 0x21 + 0x7E = 0x9F. Rows above 0x5E take 0xB0 instead, to jump over the leads 0xA0
    // to 0xDF.
    int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return {static_cast<char>(s1), static_cast<char>(s2)};
}

const std::string GETA_SJIS = {static_cast<char>(SJIS_GETA >> 8),
                               static_cast<char>(SJIS_GETA & 0xFF)};

bool is_euc_byte(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

// How many bytes the character that `bytes` starts takes in the codeset, 0 when its first
// byte starts none; -1 when more bytes are needed to tell.
int character_length(Codeset codeset, std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // `bytes` must not be empty; the loop in `from_terminal_codeset` sees to that.
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    if (codeset == CODESET_SHIFT_JIS) {
        if (sjis_is_half_kana(lead)) return 1;
        if (!sjis_is_lead(lead)) return 0;
        if (bytes.size() < 2) return -1;
        return sjis_is_trail(at(1)) ? 2 : 0;
    }
    int length = lead == EUC_3BYTE ? 3 : lead == EUC_KANA || is_euc_byte(lead) ? 2 : 0;
    // Bytes are judged in order, so a wrong one is reported even while a later one is missing:
    // 0x8F 0xA1 gives -1, but 0x8F 0x41 gives 0.
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return -1;
        bool ok = lead == EUC_KANA ? sjis_is_half_kana(at(1))
                                   : is_euc_byte(at(static_cast<std::size_t>(i)));
        if (!ok) return 0;
    }
    return length;
}

// One character of the codeset, whole, as Shift-JIS.
std::string character_to_sjis(Codeset codeset, std::string_view character) {
    if (codeset == CODESET_SHIFT_JIS) return std::string(character);
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    // The byte after the shift is already the Shift-JIS code: 0x8E 0xB1 becomes 0xB1.
    if (at(0) == EUC_KANA) return std::string(1, character[1]);
    if (at(0) == EUC_3BYTE) return GETA_SJIS; // beyond the PC's character set
    return euc_to_sjis(at(0), at(1));
}

} // namespace

bool codeset_named(std::string_view name, Codeset& codeset) {
    const std::string key = squeezed(name);
    // Plain ASCII is a subset of UTF-8, so its names, among them the C locale's "ANSI_X3.4-1968",
    // need no conversion. An empty name is taken the same way.
    if (key == "UTF8" || key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII" ||
        key == "POSIX" || key.empty()) {
        codeset = CODESET_UTF8;
        return true;
    }
    if (key == "EUCJP" || key == "EUCJPMS" || key == "UJIS") {
        codeset = CODESET_EUC_JP;
        return true;
    }
    if (key == "SHIFTJIS" || key == "SJIS" || key == "CP932" || key == "WINDOWS31J" ||
        key == "MSKANJI") {
        codeset = CODESET_SHIFT_JIS;
        return true;
    }
    // `codeset` is left as the caller set it.
    return false;
}

std::string locale_codeset_name() {
    // Asked, then put back: the rest of the program keeps the locale it had.
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the next `setlocale` may overwrite the string that `before` points to.
    const std::string kept = before ? before : "C";
    std::string name;
    if (std::setlocale(LC_CTYPE, "")) {
        name = nl_langinfo(CODESET);
    } else {
        // The environment's locale is not installed, so the codeset is read from its name: the
        // first variable that is not empty counts, and "ja_JP.eucJP" gives "eucJP". Without a dot
        // the name stays empty.
        const char* locale = nullptr;
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            locale = std::getenv(variable);
            if (locale && *locale) break;
        }
        std::string_view whole = locale ? locale : "";
        std::size_t dot = whole.find('.');
        if (dot != std::string_view::npos) {
            whole.remove_prefix(dot + 1);
            name = std::string(whole.substr(0, whole.find('@')));
        }
    }
    std::setlocale(LC_CTYPE, kept.c_str());
    return name;
}

std::string to_terminal_codeset(Codeset codeset, std::string_view utf8) {
    if (codeset == CODESET_UTF8) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            out += utf8[at++];
            continue;
        }
        std::size_t length = utf8_lead_length(lead);
        // A byte that starts no character is taken alone, so that the loop always moves on.
        if (length == 0) length = 1;
        std::string sjis = utf8_to_sjis(utf8.substr(at, length));
        at += length;
        if (codeset == CODESET_SHIFT_JIS) {
            out += sjis;
            continue;
        }
        for (std::size_t i = 0; i < sjis.size();) {
            auto s1 = static_cast<unsigned char>(sjis[i]);
            // EUC-JP needs the single shift before a half-width katakana: 0xB1 goes out as 0x8E
            // 0xB1.
            if (sjis_is_half_kana(s1)) {
                out += static_cast<char>(EUC_KANA);
                out += static_cast<char>(s1);
                ++i;
            } else if (s1 < 0x80) {
                out += static_cast<char>(s1);
                ++i;
            } else {
                // A pair that is cut short or has no place in EUC-JP goes out as the geta mark.
                if (i + 1 >= sjis.size() ||
                    !sjis_to_euc(s1, static_cast<unsigned char>(sjis[i + 1]), out))
                    sjis_to_euc(SJIS_GETA >> 8, SJIS_GETA & 0xFF, out);
                i += 2;
            }
        }
    }
    return out;
}

void from_terminal_codeset(Codeset codeset, std::string& pending, std::string_view bytes,
                           std::string& utf8) {
    if (codeset == CODESET_UTF8) {
        utf8.append(bytes);
        return;
    }
    // The caller must pass the same `pending` on each read, since a character may be split between
    // two.
    pending.append(bytes);
    std::size_t at = 0;
    while (at < pending.size()) {
        std::string_view rest = std::string_view(pending).substr(at);
        int length = character_length(codeset, rest);
        if (length < 0) break; // the rest of the character comes with the next read
        if (length == 0) {
            // 0xFF occurs in no valid UTF-8, so the bad byte stays recognisable as one; skipping
            // just that byte lets the next be tried as a lead.
            utf8 += '\xff';
            ++at;
            continue;
        }
        // Length alone does not mean ASCII: a Shift-JIS half-width katakana is one byte too.
        if (length == 1 && static_cast<unsigned char>(rest[0]) < 0x80) {
            utf8 += rest[0];
        } else {
            utf8 += sjis_to_utf8(
                character_to_sjis(codeset, rest.substr(0, static_cast<std::size_t>(length))));
        }
        at += static_cast<std::size_t>(length);
    }
    // What stays is the start of one unfinished character, two bytes at most.
    pending.erase(0, at);
}

std::string locale_text_to_utf8(std::string_view text) {
    Codeset codeset = CODESET_UTF8;
    if (!codeset_named(locale_codeset_name(), codeset)) return std::string(text);
    // `text` should end on a whole character: an unfinished last one stays in this local `pending`
    // and does not reach the result.
    std::string pending, utf8;
    from_terminal_codeset(codeset, pending, text, utf8);
    return utf8;
}
