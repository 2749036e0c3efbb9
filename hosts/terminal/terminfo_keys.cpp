#include "hosts/terminal/terminfo_keys.h"

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

#include "hosts/keys/today_keys.h"

namespace {

// The entry's names for the keys the PC has, and which of today's keys each is.
struct KeyName {
    const char* capability;
    TodayKey key;
    bool shift;
};
constexpr KeyName KEY_NAMES[] = {
    {"kcuu1", TODAY_UP, false},
    {"kcud1", TODAY_DOWN, false},
    {"kcub1", TODAY_LEFT, false},
    {"kcuf1", TODAY_RIGHT, false},
    {"khome", TODAY_HOME, false},
    {"kHOM", TODAY_HOME, true},
    {"kend", TODAY_END, false},
    {"kEND", TODAY_END, true},
    {"kich1", TODAY_INSERT, false},
    {"kIC", TODAY_INSERT, true},
    {"kdch1", TODAY_DELETE, false},
    {"kDC", TODAY_DELETE, true},
    {"kpp", TODAY_PAGE_UP, false},
    {"kPRV", TODAY_PAGE_UP, true},
    {"knp", TODAY_PAGE_DOWN, false},
    {"kNXT", TODAY_PAGE_DOWN, true},
    {"kf1", TODAY_F1, false},
    {"kf2", static_cast<TodayKey>(TODAY_F1 + 1), false},
    {"kf3", static_cast<TodayKey>(TODAY_F1 + 2), false},
    {"kf4", static_cast<TodayKey>(TODAY_F1 + 3), false},
    {"kf5", static_cast<TodayKey>(TODAY_F1 + 4), false},
    {"kf6", static_cast<TodayKey>(TODAY_F1 + 5), false},
    {"kf7", static_cast<TodayKey>(TODAY_F1 + 6), false},
    {"kf8", static_cast<TodayKey>(TODAY_F1 + 7), false},
    {"kf9", static_cast<TodayKey>(TODAY_F1 + 8), false},
    {"kf10", TODAY_F10, false},
};
// Function keys past F10 are left to the sequences: the entries number the shifted ones each
// their own way.

// Longer than any key or mode string of a real entry.
constexpr std::size_t LONGEST = 24;

// ESC and then printable ASCII, nothing else: no padding, no parameters, no control bytes, no
// strings for the terminal to act on (OSC, DCS, APC, PM, SOS).
bool plain_sequence(const char* text) {
    if (!text || text[0] != '\x1b') return false;
    std::size_t length = 1;
    for (const char* at = text + 1; *at; ++at, ++length) {
        auto byte = static_cast<unsigned char>(*at);
        if (length >= LONGEST) return false;
        if (at[-1] == '\x1b' && std::strchr("]P_^X", byte)) return false;
        if (byte == '\x1b') continue; // smkx is two sequences, "\E[?1h\E="
        if (byte < 0x20 || byte > 0x7E) return false;
        if (byte == '$' && at[1] == '<') return false; // padding
    }
    return length >= 2;
}

std::string plain(const char* text) {
    return plain_sequence(text) ? std::string(text) : std::string();
}

} // namespace

TerminfoKeys terminfo_keys_from(const TerminfoEntry& entry) {
    TerminfoKeys found;
    found.keypad_on = plain(entry("smkx"));
    found.keypad_off = plain(entry("rmkx"));
    // Both or neither: a keypad put in application mode must be put back.
    if (found.keypad_on.empty() || found.keypad_off.empty()) found.keypad_on.clear();
    if (found.keypad_on.empty()) found.keypad_off.clear();
    for (const KeyName& name : KEY_NAMES) {
        std::string bytes = plain(entry(name.capability));
        if (bytes.empty() || bytes.find('\x1b', 1) != std::string::npos) continue;
        found.keys.push_back({std::move(bytes), pc_key_for(name.key, name.shift).pc_key});
    }
    return found;
}

bool read_terminfo_keys(const char* term, TerminfoKeys& found) {
    found = {};
    if (!term || !*term) return false;
    // The library asks the descriptor it is given for the window's size; it gets none it could
    // change.
    int quiet = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int status = 0;
    bool entry = setupterm(term, quiet, &status) == 0 && status == 1; // 0: the library's OK
    if (quiet >= 0) ::close(quiet);
    if (!entry) return false;
    // tigetstr's answer for a name that is no string capability.
    const char* const NOT_A_STRING = reinterpret_cast<const char*>(-1);
    found = terminfo_keys_from([&](const char* capability) -> const char* {
        const char* text = tigetstr(capability);
        return text == NOT_A_STRING ? nullptr : text;
    });
    del_curterm(cur_term);
    return true;
}
