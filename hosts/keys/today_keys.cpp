#include "hosts/keys/today_keys.h"

#include "platform/keyboard.h"

namespace {

struct KeyRow {
    TodayKey key;
    int pc_key;         // without Shift
    int shifted_pc_key; // with Shift
    const char* bytes;  // for a key that sends bytes instead
};

// Keys not listed are not on the PC. Shift changes only the function keys and HOME/CLR.
constexpr KeyRow TODAY_KEYS[] = {
    {TODAY_UP, PC_KEY_UP, PC_KEY_UP, nullptr},
    {TODAY_DOWN, PC_KEY_DOWN, PC_KEY_DOWN, nullptr},
    {TODAY_LEFT, PC_KEY_LEFT, PC_KEY_LEFT, nullptr},
    {TODAY_RIGHT, PC_KEY_RIGHT, PC_KEY_RIGHT, nullptr},
    {TODAY_HOME, PC_KEY_HOME_CLR, PC_KEY_SHIFT_HOME_CLR, nullptr},
    {TODAY_END, PC_KEY_HELP, PC_KEY_HELP, nullptr},
    {TODAY_INSERT, PC_KEY_INS, PC_KEY_INS, nullptr},
    {TODAY_DELETE, PC_KEY_DEL, PC_KEY_DEL, nullptr},
    {TODAY_PAGE_UP, PC_KEY_ROLL_DOWN, PC_KEY_ROLL_DOWN, nullptr},
    {TODAY_PAGE_DOWN, PC_KEY_ROLL_UP, PC_KEY_ROLL_UP, nullptr},
    {TODAY_BACKSPACE, 0, 0, "\x08"},
    {TODAY_ENTER, 0, 0, "\r"},
    {TODAY_ESCAPE, 0, 0, "\x1b"},
    {TODAY_TAB, 0, 0, "\t"},
};

} // namespace

PcKeyPress pc_key_for(TodayKey key, bool shift) {
    if (key >= TODAY_F1 && key <= TODAY_F10) {
        int n = key - TODAY_F1;
        return {(shift ? PC_KEY_SHIFT_F1 : PC_KEY_F1) + n, {}};
    }
    for (const KeyRow& row : TODAY_KEYS) {
        if (row.key != key) continue;
        if (row.bytes) return {0, row.bytes};
        return {shift ? row.shifted_pc_key : row.pc_key, {}};
    }
    return {};
}
