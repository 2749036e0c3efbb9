/*
 * Finds a browser key code in a fixed table and has pc_key_for turn the entry and the shift state
 * into the PC key and its bytes. Nothing is kept between calls.
 */
#include "hosts/web/web_keys.h"

#include "hosts/keys/today_keys.h"

namespace {

struct CodeName {
    std::string_view code; // KeyboardEvent.code
    TodayKey key;
};

// F2 to F9 are counted from TODAY_F1, so those values must stay consecutive: F5 is TODAY_F1 + 4.
constexpr CodeName CODE_NAMES[] = {
    {"F1", TODAY_F1},
    {"F2", static_cast<TodayKey>(TODAY_F1 + 1)},
    {"F3", static_cast<TodayKey>(TODAY_F1 + 2)},
    {"F4", static_cast<TodayKey>(TODAY_F1 + 3)},
    {"F5", static_cast<TodayKey>(TODAY_F1 + 4)},
    {"F6", static_cast<TodayKey>(TODAY_F1 + 5)},
    {"F7", static_cast<TodayKey>(TODAY_F1 + 6)},
    {"F8", static_cast<TodayKey>(TODAY_F1 + 7)},
    {"F9", static_cast<TodayKey>(TODAY_F1 + 8)},
    {"F10", TODAY_F10},
    {"ArrowUp", TODAY_UP},
    {"ArrowDown", TODAY_DOWN},
    {"ArrowLeft", TODAY_LEFT},
    {"ArrowRight", TODAY_RIGHT},
    {"Home", TODAY_HOME},
    {"End", TODAY_END},
    {"Insert", TODAY_INSERT},
    {"Delete", TODAY_DELETE},
    {"PageUp", TODAY_PAGE_UP},
    {"PageDown", TODAY_PAGE_DOWN},
    {"Backspace", TODAY_BACKSPACE},
    {"Enter", TODAY_ENTER},
    {"NumpadEnter", TODAY_ENTER},
    {"Escape", TODAY_ESCAPE},
    {"Tab", TODAY_TAB},
};

} // namespace

// Codes match exactly; one not listed, such as KeyA, gives a default LiveKey.
LiveKey web_key_for_code(std::string_view code, bool shift) {
    for (const CodeName& name : CODE_NAMES) {
        if (name.code != code) continue;
        PcKeyPress press = pc_key_for(name.key, shift);
        return {press.pc_key, std::string(press.bytes)};
    }
    return {};
}
