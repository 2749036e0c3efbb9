// Today's keyboard on the PC's: the one table every host reads, whatever tells it which key
// was pressed (a terminal's escape sequence, a window's key event).
//
// The PC's special keys are programmable keys (platform/keyboard.h); a few of today's keys
// send plain bytes instead (Backspace, Enter, Esc, Tab). HELP sits on End, where emulators of
// the machine put it, and the paging keys on Page Up and Page Down the other way round from
// their names, as the machine's ROLL keys moved the text.
#pragma once

#include <string_view>

enum TodayKey {
    TODAY_NONE = 0,
    TODAY_F1, // F1..F10 follow in order
    TODAY_F10 = TODAY_F1 + 9,
    TODAY_UP,
    TODAY_DOWN,
    TODAY_LEFT,
    TODAY_RIGHT,
    TODAY_HOME,
    TODAY_END,
    TODAY_INSERT,
    TODAY_DELETE,
    TODAY_PAGE_UP,
    TODAY_PAGE_DOWN,
    TODAY_BACKSPACE,
    TODAY_ENTER,
    TODAY_ESCAPE,
    TODAY_TAB,
};

struct PcKeyPress {
    int pc_key = 0;         // 1..31: a programmable key of the PC
    std::string_view bytes; // otherwise the bytes the key sends; both empty: no PC key
};

// The PC's key for one of today's keys, held with Shift or not.
PcKeyPress pc_key_for(TodayKey key, bool shift);
