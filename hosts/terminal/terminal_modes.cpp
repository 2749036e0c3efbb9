#include "hosts/terminal/terminal_modes.h"

#include <string_view>

namespace {

// In the terminal's own colours (the pen is put back first); a row past the last is the last.
constexpr char ERASE_FOR_SHELL[] = "\x1b[2J\x1b[999;1H";

// A mode's state as DECRPM tells it (1 set, 2 reset, 3 set for good, 4 reset for good).
constexpr bool state_known(int state) {
    return state >= 1 && state <= 4;
}

// Terminals that know only the sixteen ANSI colours, by TERM: the name itself, or (the VT
// family) its start.
struct SixteenColourTerm {
    const char* name;
    bool by_start;
};
constexpr SixteenColourTerm SIXTEEN_COLOUR_TERMS[] = {
    {"linux", false},  {"dumb", false}, {"ansi", false}, {"cons25", false},
    {"screen", false}, {"rxvt", false}, {"vt", true},
};

} // namespace

std::string leave_sequence(const int (&found)[FOUND_MODE_COUNT], const std::string& keypad_off) {
    std::string leave = "\x1b[0m";
    std::string screen;
    for (std::size_t i = 0; i < FOUND_MODE_COUNT; ++i) {
        int state = found[i];
        if (state == 3 || state == 4) continue; // nothing to set back
        bool set = state_known(state) ? state == 1 : FOUND_MODES[i].set_by_default;
        if (set && FOUND_MODES[i].mode == 1049) continue; // found on the alternate screen: stay
        std::string code = "\x1b[?" + std::to_string(FOUND_MODES[i].mode) + (set ? "h" : "l");
        (FOUND_MODES[i].mode == 1049 ? screen : leave) += code;
    }
    // The game's screen erased and the cursor on the bottom row before the screen is left: a
    // terminal with no alternate screen (GNU screen as it comes) keeps what is there, and the
    // shell's prompt then comes below the game rather than inside its last frame.
    return leave + keypad_off + ERASE_FOR_SHELL + screen;
}

bool asks_mode_questions(const char* term) {
    if (!term) return true;
    const std::string_view name(term);
    return !(name == "st" || name.starts_with("st-") || name == "linux");
}

// Colours of the 256-colour cube look the same on every theme; terminals that lack them get
// the bright ANSI colours.
ColourMode colour_mode_for(const char* term, bool in_tmux) {
    if (!term) return COLOURS_16;
    if (in_tmux) return COLOURS_256; // tmux knows them whatever TERM says
    const std::string_view name(term);
    for (const SixteenColourTerm& known : SIXTEEN_COLOUR_TERMS)
        if (known.by_start ? name.starts_with(known.name) : name == known.name) return COLOURS_16;
    return COLOURS_256;
}
