#include "hosts/web/web_keys.h"

#include "platform/keyboard.h"

namespace {

struct CodeKey {
    std::string_view code;
    int pc_key;
    int shifted_pc_key;
    std::string_view bytes;
};

// The same keys as in the terminal: End is HELP, Page Up and Down roll the other way round.
constexpr CodeKey CODE_KEYS[] = {
    {"Home", PC_KEY_HOME_CLR, PC_KEY_SHIFT_HOME_CLR, ""},
    {"End", PC_KEY_HELP, PC_KEY_HELP, ""},
    {"Insert", PC_KEY_INS, PC_KEY_INS, ""},
    {"Delete", PC_KEY_DEL, PC_KEY_DEL, ""},
    {"PageUp", PC_KEY_ROLL_DOWN, PC_KEY_ROLL_DOWN, ""},
    {"PageDown", PC_KEY_ROLL_UP, PC_KEY_ROLL_UP, ""},
    {"ArrowUp", PC_KEY_UP, PC_KEY_UP, ""},
    {"ArrowDown", PC_KEY_DOWN, PC_KEY_DOWN, ""},
    {"ArrowLeft", PC_KEY_LEFT, PC_KEY_LEFT, ""},
    {"ArrowRight", PC_KEY_RIGHT, PC_KEY_RIGHT, ""},
    {"Backspace", 0, 0, "\x08"},
    {"Enter", 0, 0, "\r"},
    {"NumpadEnter", 0, 0, "\r"},
    {"Escape", 0, 0, "\x1b"},
    {"Tab", 0, 0, "\t"},
};

} // namespace

WebKey web_key_for_code(std::string_view code, bool shift) {
    WebKey key;
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return key;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 10) key.pc_key = (shift ? PC_KEY_SHIFT_F1 : PC_KEY_F1) + n - 1;
        return key;
    }
    for (const CodeKey& k : CODE_KEYS) {
        if (k.code != code) continue;
        key.pc_key = shift ? k.shifted_pc_key : k.pc_key;
        key.bytes = std::string(k.bytes);
        break;
    }
    return key;
}
