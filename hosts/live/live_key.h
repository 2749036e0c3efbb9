// A key as a live host gathers it, before the PC has it: a programmable key or the bytes it
// sends, with its time of arrival. The terminal, the window and the page make the same record.
#pragma once

#include <cstdint>
#include <string>

struct LiveKey {
    int pc_key = 0;      // 1..31: a programmable key of the PC
    std::string bytes;   // otherwise what the key sends, in Shift-JIS; both empty: no PC key
    bool redraw = false; // Ctrl-L in a terminal: draw the whole screen again
    std::int64_t time_ms = 0;
    bool screen_key = false; // the host's key to the screen shown or hidden (never the PC's)
    bool operator==(const LiveKey&) const = default;
};
