// Keys of a real terminal turned into the PC's keys.
//
// Bytes come in with the time they arrived; what comes out is the PC key each one is: a
// programmable key (sending its definition in force when the game takes it), plain bytes in
// Shift-JIS, or a request to draw the screen again. The keys the terminal's terminfo entry
// names are read as it names them, the rest by what the common terminals send. ESC is always the
// ESC key; an escape sequence that does not complete within KEY_SEQUENCE_TIMEOUT_MS of its first
// byte is given out as the keys its bytes are; a sequence too long or with a number too large to be
// any terminal's key is dropped whole. A bracketed paste is typed text, cut to what the longest
// field takes. A cursor position report awaited at start-up, and the terminal's answers about
// its modes, are taken out of the keys wherever they come among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/live/live_key.h"

// A key of the terminal: one for the game or its speech, or one of the terminal host's own,
// which never leaves it.
struct TerminalKey : LiveKey {
    enum Own : std::uint8_t {
        NOT_OWN,    // a key in the fields of LiveKey
        REDRAW,     // Ctrl-L: draw the whole screen again
        SCREEN_KEY, // F12: the key to the screen shown or hidden
    };
    Own own = NOT_OWN;
    bool operator==(const TerminalKey&) const = default;
};

constexpr int KEY_SEQUENCE_TIMEOUT_MS = 50;
// A bracketed paste whose closing bracket does not come ends after this long without a byte.
constexpr int KEY_PASTE_TIMEOUT_MS = 1000;

// Terminals agree on most sequences; rxvt numbers its shifted function keys its own way, and
// st sends Insert and Delete as editing codes while the keypad is in its normal mode.
enum KeyFlavour : std::uint8_t {
    FLAVOUR_XTERM, // xterm, VTE, kitty, the Linux console, tmux, screen
    FLAVOUR_RXVT,
    FLAVOUR_ST,
};

// A key the terminal's terminfo entry names, by the bytes the terminal sends for it.
struct NamedKey {
    std::string bytes; // an escape sequence
    int pc_key;
    bool operator==(const NamedKey&) const = default;
};

// The terminal's answer about one of its modes (DECRPM): 0 it does not know the mode, 1 set,
// 2 reset, 3 set for good, 4 reset for good.
struct ModeReport {
    int mode;
    int state;
    bool operator==(const ModeReport&) const = default;
};
// Answers kept until the host takes them: as many as it asks about.
constexpr std::size_t MODE_REPORTS_MAX = 8;

struct KeyDecoder {
    KeyFlavour flavour = FLAVOUR_XTERM;
    // Read before the sequences every terminal's keys are read by.
    std::vector<NamedKey> named;
    std::string pending; // an escape sequence or a UTF-8 character not yet complete
    std::int64_t pending_since = 0;
    // Until this time a cursor position report (CSI row ; column R) is the terminal's answer
    // to a question asked at start-up, not a key: xterm sends Shift+F3 as the same bytes.
    // `reports_awaited` answers are taken; -1 when none is awaited.
    std::int64_t report_until_ms = -1;
    int reports_awaited = 1;
    // The columns the answers told, in the order they came: 0 while none came, -1 for no column.
    int reported_column = 0;
    int second_reported_column = 0;
    // Answers about modes (CSI ? mode ; state $ y), which no key is like, whenever they come.
    std::vector<ModeReport> mode_reports;
    // The rest of a sequence grown too long to be a key, dropped as it comes.
    bool discarding = false;
    std::int64_t last_byte_ms = 0;
    // Inside a bracketed paste: the text so far (bounded), how much of the closing bracket.
    bool pasting = false;
    std::string paste;
    std::size_t paste_matched = 0;
};

// The flavour for a TERM value.
KeyFlavour key_flavour_for(const char* term);

// One byte that arrived at `time_ms`; a sequence left pending for longer than the timeout is
// given out first.
void decode_key_byte(KeyDecoder& decoder, unsigned char byte, std::int64_t time_ms,
                     std::vector<TerminalKey>& keys);
// Gives out a pending sequence whose timeout has passed by `now_ms`.
void decode_key_timeout(KeyDecoder& decoder, std::int64_t now_ms, std::vector<TerminalKey>& keys);
// When the pending sequence times out, or -1 when nothing is pending.
std::int64_t key_decoder_deadline(const KeyDecoder& decoder);
