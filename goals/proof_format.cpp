// The lines of a proof file and the encoding of its stamp.
#include "goals/proof_format.h"

#include "platform/format.h"
#include "platform/random.h"

std::string proof_stamp(int tier, const ProofMoment& m, const char* name) {
    // Tiers 1..3 map to rows 0..2; callers keep within that range.
    const ProofTier& t = PROOF_TIERS[tier - 1];
    if (!name)
        return format_text(t.solo_stamp, {m.year, m.month, m.day, m.hour, m.minute, m.second});
    return format_text(t.player_stamp, {m.year, m.month, m.day, m.hour, m.minute, m.second, name});
}

std::string proof_date_line(const ProofMoment& m) {
    return format_text(PROOF_DATE_LINE, {m.year, m.month, m.day, m.hour, m.minute, m.second});
}

std::string encode_stamp_line(std::string_view stamp) {
    std::string line;
    for (char byte : stamp) {
        // The letter is random filler that read_encoded_line drops; each stamp byte costs one
        // draw.
        line += static_cast<char>('A' + random_below(26));
        // Wraps modulo 256, so subtracting STAMP_OFFSET the same way restores the byte.
        line += static_cast<char>((static_cast<unsigned char>(byte) + STAMP_OFFSET) & 0xFFu);
    }
    line += '\n';
    return line;
}

std::string to_text_mode(std::string_view bytes) {
    std::string stored;
    for (char byte : bytes) {
        // An encoded byte equal to a line feed gains a CR too; read_encoded_line folds the pair
        // back.
        if (byte == '\n') stored += '\r';
        stored += byte;
    }
    return stored;
}
