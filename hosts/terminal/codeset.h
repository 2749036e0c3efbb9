// The terminal's character set, as the locale names it. The game's text is Shift-JIS and the
// renderer writes UTF-8; a terminal set up for EUC-JP or Shift-JIS gets its own bytes both
// ways, through the PC's own character table (so that a character is the same character
// whichever way it travels). Escape sequences and ASCII pass as they are.
#pragma once

#include <string>
#include <string_view>

enum Codeset {
    CODESET_UTF8,
    CODESET_EUC_JP,
    CODESET_SHIFT_JIS,
};

// The codeset for a name as nl_langinfo(CODESET) gives it ("UTF-8", "EUC-JP", "SHIFT_JIS",
// and their other spellings); false for one the game cannot show. The C locale's ASCII names
// no terminal's character set and reads as UTF-8.
bool codeset_named(std::string_view name, Codeset& codeset);

// The name of the locale's codeset for the character type: its LC_CTYPE from the environment,
// or, where that locale is not installed, the codeset part of its name ("ja_JP.eucJP").
std::string locale_codeset_name();

// UTF-8 text in the terminal's codeset; a character it lacks becomes 〓.
std::string to_terminal_codeset(Codeset codeset, std::string_view utf8);

// Bytes from the terminal as UTF-8 for the key decoder. A character cut at the end of `bytes`
// waits in `pending` for the rest; a byte that starts no character becomes 0xFF, which the
// decoder takes as no character.
void from_terminal_codeset(Codeset codeset, std::string& pending, std::string_view bytes,
                           std::string& utf8);

// Text in the locale's character set (a command line's) as UTF-8; as it is where the locale's
// set is not one of the three.
std::string locale_text_to_utf8(std::string_view text);
