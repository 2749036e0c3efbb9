// A key as a live host gathers it, before the PC has it: a programmable key or the bytes it
// sends, with its time of arrival. The terminal, the window and the page make the same record.
#pragma once

#include <cstdint>
#include <string>

// A key of the host's speech, never the game's: say the last again, step back through the ones
// before, the state of the game now, the screen's hints on or off.
enum class SpeechAsk : char { none = 0, again = 'a', back = 'b', state = 's', hints = 'h' };

// The same letters with Ctrl in every host: R(epeat), P(revious), T(ell), V(erbose). None is a
// screen reader's (they take Insert or Caps Lock), a terminal multiplexer's prefix (Ctrl-B,
// Ctrl-A) or a key of the game's.
inline SpeechAsk speech_ask_for_letter(char letter) {
    switch (letter) {
    case 'r': return SpeechAsk::again;
    case 'p': return SpeechAsk::back;
    case 't': return SpeechAsk::state;
    case 'v': return SpeechAsk::hints;
    default: return SpeechAsk::none;
    }
}

struct LiveKey {
    int pc_key = 0;    // 1..31: a programmable key of the PC
    std::string bytes; // otherwise what the key sends, in Shift-JIS; both empty: no PC key
    std::int64_t time_ms = 0;
    SpeechAsk ask = SpeechAsk::none;
    bool operator==(const LiveKey&) const = default;
};
