// What a proof file holds, to the byte: its names, its lines, and the stamp's encoding. The
// game writes with these and q7-proof reads with them, so the two cannot drift apart.
#pragma once

#include <string>
#include <string_view>

#include "platform/sjis_literal.h"

// Added to every stamp byte in the encoded line (modulo 256). The same for every proof file
// ever written: changing it makes every earlier proof unreadable.
constexpr unsigned STAMP_OFFSET = 0x37;

// The texts of one goal tier.
struct ProofTier {
    const char* code;                  // names the goal in the stamp
    const char* solo_file;             // one player
    const char* player_file;           // several players, with the player's number
    const char* solo_stamp;            // year, month, day, hour, minute, second
    const char* player_stamp;          // the same, then the name and a line feed
    const char* solo_achievement;      // the new money
    const char* player_achievement;    // the name, the money
    const char* solo_congratulation;   // column 1, row 24
    const char* solo_failure;          // the same place when the file could not be made
    const char* player_congratulation; // column 1, row 2, with the name
    const char* player_failure;
    const char* glyph; // the one-player confetti
};

// The one-player lines of tier 1 have one blank before the amount, the others two.
inline constexpr ProofTier PROOF_TIERS[3] = {
    {
        "8M",
        "8m_clear.txt",
        "p%d_8mclr.txt",
        "8M-%d-%02d-%02d %02d-%02d-%02d",
        "8M-%d-%02d-%02d %02d-%02d-%02d-%s\n",
        "  八百万円以上達成しました。 %.0f円。\n"_sj,
        "  %sさん ８００万円以上達成しました。  %.0f円。\n"_sj,
        "  \x1b[21mおめでとうございます。八百万円以上達成できました。証拠ファイルができています。\x1b[m"_sj,
        "  \x1b[21mおめでとうございます。八百万円以上達成できました。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８００万円以上達成おめでとう。証拠ファイルができています。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８００万円以上達成おめでとう。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "○"_sj,
    },
    {
        "Q7",
        "q7_clear.txt",
        "p%d_q7clr.txt",
        "Q7-%d-%02d-%02d %02d-%02d-%02d",
        "Q7-%d-%02d-%02d %02d-%02d-%02d-%s\n",
        "  ８０億円以上達成しました。  %.0f円。\n"_sj,
        "  %sさん ８０億円以上達成しました。  %.0f円。\n"_sj,
        "  \x1b[21mおめでとうございます。八十億円以上達成できました。証拠ファイルができています。\x1b[m"_sj,
        "  \x1b[21mおめでとうございます。八十億円以上達成できました。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８０億円以上達成おめでとう。証拠ファイルができています。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８０億円以上達成おめでとう。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "◎"_sj,
    },
    {
        "8T",
        "8t_clear.txt",
        "p%d_8tclr.txt",
        "8T-%d-%02d-%02d %02d-%02d-%02d",
        "8T-%d-%02d-%02d %02d-%02d-%02d-%s\n",
        "  八兆円以上達成しました。  %.0f円。\n"_sj,
        "  %sさん ８兆円以上達成しました。  %.0f円。\n"_sj,
        "  \x1b[21mおめでとうございます。八兆円以上達成できました。証拠ファイルができています。\x1b[m"_sj,
        "  \x1b[21mおめでとうございます。八兆円以上達成できました。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８兆円以上達成おめでとう。証拠ファイルができています。\x1b[m"_sj,
        "\x1b[0K\x1b[21m%sさん。８兆円以上達成おめでとう。証拠ファイルの作成に失敗。\x1b[m"_sj,
        "⑧"_sj,
    },
};

// A named player of a one-player game stands before the achievement text.
inline constexpr const char* PROOF_SOLO_NAME = "%sさん"_sj;
inline constexpr const char* PROOF_DATE_LINE = "  %d/%02d/%02d %02d:%02d:%02d\n";

// The moment of an award, as the PC's calendar gives it.
struct ProofMoment {
    int year, month, day, hour, minute, second;
};

// The stamp of `tier` (1..3): 22 bytes for one player; for several players `name` and a line
// feed follow (`name` nullptr: the one-player form).
std::string proof_stamp(int tier, const ProofMoment& m, const char* name);
std::string proof_date_line(const ProofMoment& m);
// For each stamp byte a random capital letter from the game's stream and the byte plus
// STAMP_OFFSET; then a line feed.
std::string encode_stamp_line(std::string_view stamp);
// Every line feed stored as CR LF, an encoded byte that happens to equal one included.
std::string to_text_mode(std::string_view bytes);
