// The key script of the headless host, as q7-sim and the tests write it.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "hosts/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"

namespace {

struct NamedKey {
    const char* name;
    const char* bytes; // sent as they are, when pc_key is 0
    int pc_key;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"ESC", "\x1b", 0},
    {"ENTER", "\r", 0},
    {"SPACE", " ", 0},
    {"BS", "\x08", 0},
    {"TAB", "\t", 0},
    {"PERIOD", ".", 0},
    {"HELP", "", PC_KEY_HELP},
    {"UP", "", PC_KEY_UP},
    {"DOWN", "", PC_KEY_DOWN},
    {"LEFT", "", PC_KEY_LEFT},
    {"RIGHT", "", PC_KEY_RIGHT},
    {"HOME", "", PC_KEY_HOME_CLR},
    {"SHIFT+HOME", "", PC_KEY_SHIFT_HOME_CLR},
    {"ROLLUP", "", PC_KEY_ROLL_UP},
    {"ROLLDOWN", "", PC_KEY_ROLL_DOWN},
    {"INS", "", PC_KEY_INS},
    {"DEL", "", PC_KEY_DEL},
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// F1..F10 and SHIFT+F1..SHIFT+F10; 0 for anything else.
int function_key(std::string_view name) {
    int base = PC_KEY_F1;
    if (name.substr(0, 6) == "SHIFT+") {
        base = PC_KEY_SHIFT_F1;
        name.remove_prefix(6);
    }
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 10 ? base + number - 1 : 0;
}

bool parse_key(std::string_view name, ScriptKey& key) {
    if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7F) {
        key.bytes = std::string(name);
        return true;
    }
    if (name.size() == 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        int high = hex_digit(name[2]), low = hex_digit(name[3]);
        if (high < 0 || low < 0) return false;
        key.bytes = std::string(1, static_cast<char>(high * 16 + low));
        return true;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (name == named.name) {
            key.bytes = named.bytes;
            key.pc_key = named.pc_key;
            return true;
        }
    }
    if (int number = function_key(name)) {
        key.pc_key = number;
        return true;
    }
    return false;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool load_script(std::string_view text, HeadlessHost& host, std::string& error,
                 bool* screen_at_end) {
    int pending_wait = 0;
    bool pending_screen = false;
    int line_number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        std::string_view trimmed = trim_end(line);
        std::size_t start = trimmed.find_first_not_of(" \t");
        if (start == std::string_view::npos || trimmed[start] == '#') continue;
        trimmed.remove_prefix(start);
        std::size_t space = trimmed.find(' ');
        std::string_view word = trimmed.substr(0, space);
        std::string_view rest =
            space == std::string_view::npos ? std::string_view() : trimmed.substr(space + 1);
        auto fail = [&](const char* why) {
            error = "script line " + std::to_string(line_number) + ": " + why + ": " +
                    std::string(trim_end(line));
            return false;
        };
        auto push = [&](ScriptKey key) {
            key.wait_ms = pending_wait;
            key.screen_before = pending_screen;
            pending_wait = 0;
            pending_screen = false;
            host.add_key(std::move(key));
        };
        if (word == "key") {
            ScriptKey key;
            if (!parse_key(rest, key)) return fail("unknown key");
            push(std::move(key));
        } else if (word == "type") {
            // The rest of the line as typed, spaces included: only the line end is cut.
            std::string_view typed = line.substr(line.find("type") + 4);
            if (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
            while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
            for (std::size_t i = 0; i < typed.size();) {
                const std::size_t length = utf8_decode_one(typed, i).length;
                ScriptKey key;
                key.bytes = utf8_to_sjis(typed.substr(i, length));
                push(std::move(key));
                i += length;
            }
        } else if (word == "wait") {
            char* after = nullptr;
            std::string number(rest);
            long ms = std::strtol(number.c_str(), &after, 10);
            if (number.empty() || *after || ms < 0 || ms > 86'400'000L)
                return fail("wait needs milliseconds");
            pending_wait = static_cast<int>(std::min(1'000'000'000L, pending_wait + ms));
        } else if (word == "screen" && rest.empty()) {
            pending_screen = true;
        } else {
            return fail("unknown item");
        }
    }
    host.set_end_wait(pending_wait);
    if (screen_at_end) *screen_at_end = pending_screen;
    return true;
}
