// Checking a proof file: the date line, the achievement line and the encoded stamp are read
// strictly, the stamp is decoded, and it must be the very stamp the game would have written
// for that date, tier and name.
#include "goals/proof_check.h"

#include <cstdio>
#include <optional>

#include "goals/goals.h"
#include "platform/format.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"

namespace {

constexpr std::string_view LINE_END = "\r\n";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `width` digits (0: one or more) from the front of `text`.
std::optional<int> take_number(std::string_view& text, std::size_t width) {
    std::size_t n = 0;
    while (n < text.size() && is_digit(text[n]) && (width == 0 || n < width)) ++n;
    if (n == 0 || (width != 0 && n != width) || n > 9) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return value;
}

bool take(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

// "  YYYY/MM/DD hh:mm:ss", the line end already taken off.
bool read_date_line(std::string_view line, ProofMoment& m) {
    std::optional<int> y, mo, d, h, mi, s;
    if (!take(line, "  ") || !(y = take_number(line, 0)) || !take(line, "/") ||
        !(mo = take_number(line, 2)) || !take(line, "/") || !(d = take_number(line, 2)) ||
        !take(line, " ") || !(h = take_number(line, 2)) || !take(line, ":") ||
        !(mi = take_number(line, 2)) || !take(line, ":") || !(s = take_number(line, 2)))
        return false;
    if (!line.empty()) return false;
    m = {*y, *mo, *d, *h, *mi, *s};
    return true;
}

// The stored encoded line, its final CR LF included, back to the letter-and-byte pairs'
// bytes. A stored CR LF where an encoded byte stands is one line feed byte; anything that
// does not fit the pattern fails.
std::optional<std::string> read_encoded_line(std::string_view stored) {
    std::string bytes;
    while (stored != LINE_END) {
        if (stored.empty() || stored[0] < 'A' || stored[0] > 'Z') return std::nullopt;
        stored.remove_prefix(1);
        if (stored.starts_with(LINE_END)) {
            bytes += '\n';
            stored.remove_prefix(2);
        } else if (!stored.empty() && stored[0] != '\n') {
            bytes += stored[0];
            stored.remove_prefix(1);
        } else {
            return std::nullopt;
        }
    }
    std::string stamp;
    for (char byte : bytes)
        stamp += static_cast<char>((static_cast<unsigned char>(byte) - STAMP_OFFSET) & 0xFFu);
    return stamp;
}

// Splits `text` around the one conversion in `format` ("%s" or "%.0f"), the line feed at its
// end left off.
struct FormatParts {
    std::string_view before, after;
};
FormatParts split_format(std::string_view format, std::string_view conversion) {
    if (format.ends_with('\n')) format.remove_suffix(1);
    const std::size_t at = format.find(conversion);
    return {format.substr(0, at), format.substr(at + conversion.size())};
}

// "<digits>円。" at the end of `line`: the amount, and `line` left with what stands before.
bool take_amount_from_end(std::string_view& line, std::string_view after, double& amount) {
    if (!line.ends_with(after)) return false;
    line.remove_suffix(after.size());
    std::size_t n = 0;
    while (n < line.size() && is_digit(line[line.size() - 1 - n])) ++n;
    if (n == 0 || n > 16) return false;
    amount = 0;
    for (std::size_t i = line.size() - n; i < line.size(); ++i)
        amount = amount * 10 + (line[i] - '0');
    line.remove_suffix(n);
    return true;
}

// Which achievement text the line is, and the name and amount it holds.
bool read_achievement_line(std::string_view whole, ProofReading& r) {
    for (int tier = 1; tier <= GOAL_TOP_TIER; ++tier) {
        const ProofTier& t = PROOF_TIERS[tier - 1];
        // One player: [name "さん"] text amount "円。".
        {
            std::string_view line = whole;
            const FormatParts parts = split_format(t.solo_achievement, "%.0f");
            double amount = 0;
            if (take_amount_from_end(line, parts.after, amount) && line.ends_with(parts.before)) {
                line.remove_suffix(parts.before.size());
                const FormatParts name_parts = split_format(PROOF_SOLO_NAME, "%s");
                if (line.empty() ||
                    (line.size() >= name_parts.after.size() && line.ends_with(name_parts.after))) {
                    if (!line.empty()) line.remove_suffix(name_parts.after.size());
                    r = ProofReading{};
                    r.tier = tier;
                    r.name = line;
                    r.amount = amount;
                    return true;
                }
            }
        }
        // Several players: "  " name "さん ..." amount "円。".
        {
            std::string_view line = whole;
            const std::string_view format = t.player_achievement;
            const std::size_t name_at = format.find("%s");
            const FormatParts rest = split_format(format.substr(name_at + 2), "%.0f");
            double amount = 0;
            if (take(line, format.substr(0, name_at)) &&
                take_amount_from_end(line, rest.after, amount) && line.ends_with(rest.before)) {
                line.remove_suffix(rest.before.size());
                r = ProofReading{};
                r.tier = tier;
                r.several = true;
                r.name = line;
                r.amount = amount;
                return true;
            }
        }
    }
    return false;
}

// The tier and kind of game that the game's own file names stand for; 0 for any other name.
int tier_of_file_name(std::string_view name, bool& several) {
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    for (int tier = 1; tier <= GOAL_TOP_TIER; ++tier) {
        const ProofTier& t = PROOF_TIERS[tier - 1];
        if (name == t.solo_file) {
            several = false;
            return tier;
        }
        for (int k = 1; k <= 8; ++k) {
            if (name == format_text(t.player_file, {k})) {
                several = true;
                return tier;
            }
        }
    }
    return 0;
}

std::string moment_text(const ProofMoment& m) {
    return format_text("%d-%02d-%02d %02d:%02d:%02d",
                       {m.year, m.month, m.day, m.hour, m.minute, m.second});
}

// Shown text never carries a control character to the terminal that shows it: C0, DEL, C1,
// nor a byte of no UTF-8 character (which an 8-bit terminal could take for C1).
std::string without_controls(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_decode_one(text, at);
        const bool control = c.ch < 0x20 || c.ch == 0x7F || (c.ch >= 0x80 && c.ch < 0xA0);
        if (!c.valid || control) {
            shown += '?';
            at += c.valid ? c.length : 1;
            continue;
        }
        shown.append(text.substr(at, c.length));
        at += c.length;
    }
    return shown;
}

// A name from a proof file, for a UTF-8 terminal.
std::string printable_name(std::string_view sjis) {
    return without_controls(sjis_to_utf8(sjis));
}

// A line's stored CR LF pairs back to the line feeds written.
std::string from_text_mode(std::string_view stored) {
    std::string bytes;
    for (char byte : stored) {
        if (byte == '\n' && !bytes.empty() && bytes.back() == '\r')
            bytes.back() = '\n';
        else
            bytes += byte;
    }
    return bytes;
}

ProofReading refuse(ProofReading r, std::string why) {
    r.genuine = false;
    r.why = std::move(why);
    return r;
}

} // namespace

ProofReading check_proof(std::string_view bytes, std::string_view file_name) {
    ProofReading r;
    const std::size_t date_end = bytes.find(LINE_END);
    ProofMoment date{};
    if (date_end == std::string_view::npos || !read_date_line(bytes.substr(0, date_end), date))
        return refuse(r, "no date line of the form \"  YYYY/MM/DD hh:mm:ss\"");
    const std::string_view rest = bytes.substr(date_end + 2);

    // The achievement line ends at the first CR LF before which the text reads as an
    // achievement and after which the rest of the file reads as an encoded line: a name with a
    // line feed in it does not end it early, nor does an encoded line feed.
    std::optional<std::string> stamp;
    for (std::size_t at = rest.find(LINE_END); at != std::string_view::npos && !stamp;
         at = rest.find(LINE_END, at + 1)) {
        if (read_achievement_line(from_text_mode(rest.substr(0, at)), r))
            stamp = read_encoded_line(rest.substr(at + 2));
    }
    if (!stamp) {
        const std::size_t first = rest.find(LINE_END);
        if (first == std::string_view::npos ||
            !read_achievement_line(from_text_mode(rest.substr(0, first)), r))
            return refuse(ProofReading{}, "the second line is no achievement of the game");
        return refuse(ProofReading{}, "no encoded stamp line of letters and bytes ending the file");
    }
    r.moment = date;

    const ProofTier& t = PROOF_TIERS[r.tier - 1];
    const std::string_view decoded = *stamp;
    if (decoded.size() < 2 || decoded.substr(0, 2) != t.code) {
        bool known = false;
        for (const ProofTier& other : PROOF_TIERS) known = known || decoded.starts_with(other.code);
        if (!known) return refuse(r, "the encoded stamp does not decode");
        return refuse(r, format_text("the stamp is for %s, the achievement line for %s",
                                     {std::string(decoded.substr(0, 2)), t.code}));
    }
    const std::string expected = proof_stamp(r.tier, date, r.several ? r.name.c_str() : nullptr);
    if (decoded != expected) {
        // Say which part disagrees: the time, or for several players the name.
        ProofMoment m{};
        std::string_view text = decoded.substr(2);
        std::optional<int> y, mo, d, h, mi, s;
        const bool timed =
            take(text, "-") && (y = take_number(text, 0)) && take(text, "-") &&
            (mo = take_number(text, 2)) && take(text, "-") && (d = take_number(text, 2)) &&
            take(text, " ") && (h = take_number(text, 2)) && take(text, "-") &&
            (mi = take_number(text, 2)) && take(text, "-") && (s = take_number(text, 2));
        if (!timed) return refuse(r, "the encoded stamp does not decode");
        m = {*y, *mo, *d, *h, *mi, *s};
        if (moment_text(m) != moment_text(date))
            return refuse(r, "the stamp says " + moment_text(m) + ", the date line " +
                                 moment_text(date));
        if (r.several) {
            if (!text.starts_with("-") || !text.ends_with("\n"))
                return refuse(r, "the stamp holds no player's name");
            return refuse(r, "the stamp is for " + printable_name(text.substr(1, text.size() - 2)) +
                                 ", the achievement line for " + printable_name(r.name));
        }
        return refuse(r, "the stamp holds more than the time of a one-player game");
    }
    if (r.amount < goal_threshold(r.tier))
        return refuse(r, format_text("the amount %.0f is below the goal %s", {r.amount, t.code}));
    bool named_several = false;
    const int named_tier = tier_of_file_name(file_name, named_several);
    if (named_tier && (named_tier != r.tier || named_several != r.several))
        return refuse(r, format_text("the file name is for %s of %s, the file for %s of %s",
                                     {PROOF_TIERS[named_tier - 1].code,
                                      named_several ? "several players" : "one player", t.code,
                                      r.several ? "several players" : "one player"}));
    r.genuine = true;
    return r;
}

std::string describe_proof(std::string_view file_name, const ProofReading& reading) {
    std::string line = without_controls(file_name) + ": ";
    if (!reading.genuine) return line + "NOT genuine: " + reading.why;
    line.append("genuine, ").append(PROOF_TIERS[reading.tier - 1].code).append(" ");
    line += moment_text(reading.moment);
    if (reading.several) line.append(" ").append(printable_name(reading.name));
    return line;
}
