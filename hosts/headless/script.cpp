// The key script of the headless host, as q7-sim and the tests write it.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "platform/keyboard.h"
#include "platform/printable.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"
#include "q7_version.h"

namespace {

// The most bytes one scripted key may send: a programmable key's longest definition.
constexpr std::size_t KEY_BYTES_MAX = 16;

// One table serves both directions: parse_key looks a name up in it and script_key_line finds the
// name again, so a key added here can be read and written at once.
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

// Gives -1 for a character that is no hex digit, so callers test the sign before they combine two
// digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// F1..F10 and SHIFT+F1..SHIFT+F10; 0 for anything else.
int function_key(std::string_view name) {
    // The sum below relies on each row of ten keys having consecutive numbers: SHIFT+F3 becomes
    // PC_KEY_SHIFT_F1 + 2.
    int base = PC_KEY_F1;
    if (name.substr(0, 6) == "SHIFT+") {
        base = PC_KEY_SHIFT_F1;
        name.remove_prefix(6);
    }
    // With the prefix gone, at most two characters follow the F, so the number stays below 100 and
    // cannot overflow.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 10 ? base + number - 1 : 0;
}

// Tries the spellings in turn: one printable character, hex bytes, a named key, a function key.
// The single character comes first, so a lone F is the letter. Names must match exactly, capitals
// included.
bool parse_key(std::string_view name, ScriptKey& key) {
    if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7F) {
        key.bytes = std::string(name);
        return true;
    }
    // 0xNN, or 0xNNNN... for a key that sends several bytes at once (a Shift-JIS character
    // that has no UTF-8 spelling, say).
    if (name.size() >= 4 && name.size() % 2 == 0 && name.size() <= 2 + 2 * KEY_BYTES_MAX &&
        name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        // Collected apart from the key, so a bad digit halfway leaves key.bytes as it was. 0x0D0A
        // gives one key that sends two bytes.
        std::string bytes;
        for (std::size_t i = 2; i < name.size(); i += 2) {
            int high = hex_digit(name[i]), low = hex_digit(name[i + 1]);
            if (high < 0 || low < 0) return false;
            bytes += static_cast<char>(high * 16 + low);
        }
        key.bytes = bytes;
        return true;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (name == named.name) {
            key.bytes = named.bytes;
            key.pc_key = named.pc_key;
            return true;
        }
    }
    // Key numbers start at 1, which leaves 0 free to mean no function key.
    if (int number = function_key(name)) {
        key.pc_key = number;
        return true;
    }
    return false;
}

// Carriage returns go too, so a script with CR LF line ends reads like one with plain line feeds.
std::string_view trim_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Shared by split_args and script_args_line, which must agree on what needs quotes or arguments
// would not read back the same. It takes an unsigned byte so that UTF-8 bytes from 0x80 up count
// as plain; as negative chars they would fail the first test.
bool is_plain_word_byte(unsigned char c) {
    return c > 0x20 && c != 0x7F && c != '"' && c != '\\';
}

// The words of an args line: plain words, or double-quoted ones with \" \\ and \xNN.
bool split_args(std::string_view text, std::vector<std::string>& words, const char*& why) {
    // Each turn of the outer loop skips blanks and reads one word. The text a "b \"c" "" gives
    // three words: a, then b "c, then an empty one. On failure the words read so far stay in
    // `words`.
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) return true;
        std::string word;
        if (text[i] != '"') {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                if (!is_plain_word_byte(static_cast<unsigned char>(text[i]))) {
                    why = "a quote or a backslash outside double quotes";
                    return false;
                }
                word += text[i++];
            }
            words.push_back(std::move(word));
            continue;
        }
        ++i;
        for (;;) {
            if (i >= text.size()) {
                why = "a quoted word without its closing quote";
                return false;
            }
            char c = text[i++];
            if (c == '"') break;
            if (c != '\\') {
                word += c;
                continue;
            }
            // A hex escape needs the x and two digits, hence the test that i + 2 is still inside
            // the text. \x41 adds the letter A and moves on three characters.
            if (i < text.size() && (text[i] == '"' || text[i] == '\\')) {
                word += text[i++];
            } else if (i + 2 < text.size() && text[i] == 'x' && hex_digit(text[i + 1]) >= 0 &&
                       hex_digit(text[i + 2]) >= 0) {
                word += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
                i += 3;
            } else {
                why = "an unknown escape in a quoted word";
                return false;
            }
        }
        // A blank or the end must follow the closing quote: "a"b is refused rather than read as
        // one word or two.
        if (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            why = "a quoted word runs into the next";
            return false;
        }
        words.push_back(std::move(word));
    }
}

std::string hex_byte(unsigned char byte) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    return {DIGITS[byte >> 4], DIGITS[byte & 15]};
}

} // namespace

// Writes what split_args reads back. No arguments at all give the bare word args, which still
// counts as an args line when read.
std::string script_args_line(const std::vector<std::string>& args) {
    std::string line = "args";
    for (const std::string& arg : args) {
        line += ' ';
        // An empty argument has to be quoted, since without quotes it would leave nothing to read
        // back.
        bool plain = !arg.empty();
        for (char c : arg) plain = plain && is_plain_word_byte(static_cast<unsigned char>(c));
        if (plain) {
            line += arg;
            continue;
        }
        line += '"';
        for (char c : arg) {
            auto byte = static_cast<unsigned char>(c);
            // Quotes and backslashes get a backslash before them; control characters become hex,
            // so an argument holding a line feed comes out as \x0A and the script line stays one
            // line.
            if (c == '"' || c == '\\')
                line += std::string("\\") + c;
            else if (byte < 0x20 || byte == 0x7F)
                line += "\\x" + hex_byte(byte);
            else
                line += c;
        }
        line += '"';
    }
    return line;
}

// Picks the most readable spelling that parses back to the same key: a name, then the character
// itself, then hex bytes.
std::string script_key_line(const ScriptKey& key) {
    if (key.pc_key) {
        for (const NamedKey& named : NAMED_KEYS)
            if (named.pc_key == key.pc_key) return std::string("key ") + named.name;
        // Relies on the key numbers running in order: F1 to F10, then SHIFT+F1 to SHIFT+F10, then
        // ROLL UP right after.
        if (key.pc_key >= PC_KEY_F1 && key.pc_key < PC_KEY_SHIFT_F1)
            return "key F" + std::to_string(key.pc_key - PC_KEY_F1 + 1);
        if (key.pc_key >= PC_KEY_SHIFT_F1 && key.pc_key < PC_KEY_ROLL_UP)
            return "key SHIFT+F" + std::to_string(key.pc_key - PC_KEY_SHIFT_F1 + 1);
    }
    const std::string& bytes = key.bytes;
    // Names go before plain characters because a space written as itself would be trimmed off the
    // line. The period is left out of the names, so it is written as "key ." and not "key PERIOD".
    if (bytes.size() == 1) {
        for (const NamedKey& named : NAMED_KEYS)
            if (named.pc_key == 0 && bytes == named.bytes && bytes != ".")
                return std::string("key ") + named.name;
        if (bytes[0] > 0x20 && bytes[0] < 0x7F) return "key " + bytes;
    }
    // One character beyond ASCII that reads back as these very bytes: typed as itself.
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        std::string text = sjis_to_utf8(bytes);
        // The first character must fill the whole text, because `type` makes a key of each
        // character. The two half-width katakana bytes B1 B2 sent by one key would come back as
        // two keys, so they are written as 0xB1B2.
        if (utf8_decode_one(text, 0).length == text.size() && utf8_to_sjis(text) == bytes)
            return "type " + text;
    }
    std::string line = "key 0x";
    for (char c : bytes) line += hex_byte(static_cast<unsigned char>(c));
    return line;
}

// Takes one line without its line feed; `cut` says that the line feed was missing. Waits, screen
// marks and the setup found are carried from call to call, so the lines of one script must go
// through the same object in order. On false, `error` holds the reason.
bool ScriptLines::line(std::string_view line, bool cut, const std::function<void(ScriptKey)>& key,
                       std::string& error) {
    // Counted before any check, so messages number lines from 1 and include blank lines and
    // comments.
    ++line_number_;
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(line_number_) + ": " + why + ": " +
                printable(trim_end(line));
        return false;
    };
    if (line.size() > SCRIPT_LINE_MAX)
        return fail("longer than the " + std::to_string(SCRIPT_LINE_MAX) +
                    " bytes a line may hold");
    // Only the first line can make this a recording, and the mark must stand at its very start.
    // Anywhere else the same text is a comment, since it begins with '#'.
    if (line_number_ == 1) recording_ = line.starts_with(RECORDING_MARK);
    // A recording is written a whole line at a time; a last line without its end was cut
    // off while it was written, and what is left of it could mean something else.
    if (recording_ && cut) return fail("the recording is cut off in the middle of this line");
    if (recording_ && line_number_ == 1) {
        found_.recording = true;
        found_.version = std::string(trim_end(line.substr(RECORDING_MARK.size())));
        if (found_.version != Q7_VERSION)
            return fail("recorded by q7 " + printable(found_.version) + ", and this is q7 " +
                        Q7_VERSION + ": the same keys may play another game here");
        return true;
    }
    std::string_view trimmed = trim_end(line);
    std::size_t start = trimmed.find_first_not_of(" \t");
    if (start == std::string_view::npos || trimmed[start] == '#') return true;
    trimmed.remove_prefix(start);
    // The item ends at the first space and exactly one space is dropped, so "key  A" with two
    // spaces leaves " A", which is no known key.
    std::size_t space = trimmed.find(' ');
    std::string_view word = trimmed.substr(0, space);
    std::string_view rest =
        space == std::string_view::npos ? std::string_view() : trimmed.substr(space + 1);
    // The pending wait and screen mark go to the next key and are then cleared. After "wait 200"
    // and "wait 300", "type ab" gives a a wait of 500 and b a wait of 0.
    auto push = [&](ScriptKey k) {
        k.wait_ms = pending_wait_;
        k.screen_before = pending_screen_;
        pending_wait_ = 0;
        pending_screen_ = false;
        key(std::move(k));
    };
    if (word == "clock" || word == "args") {
        // Refused rather than skipped, so that a script does not seem to have set a clock or
        // arguments that the caller ignores.
        if (!takes_setup_)
            return fail("this run takes no " + std::string(word) + " from its script");
        if (keys_begun_) return fail(std::string(word) + " belongs before the first key");
        if (word == "clock") {
            if (found_.has_clock) return fail("a second clock");
            bool zone_refused = false;
            if (!parse_calendar_offset(rest, found_.clock, found_.has_offset, found_.offset_s,
                                       &found_.zone, &zone_refused))
                return fail(
                    zone_refused
                        ? "a clock's zone is named as the time-zone database "
                          "names one, such as Asia/Tokyo"
                        : "clock needs 'YYYY-MM-DD HH:MM:SS' and may add '+HHMM' and a zone");
            found_.has_clock = true;
        } else {
            // Checked by a flag and not by looking for words, because an args line may rightly
            // hold none.
            if (found_.has_args) return fail("a second args line");
            const char* why = "";
            if (!split_args(rest, found_.args, why)) return fail(why);
            found_.has_args = true;
        }
        return true;
    }
    // Set for `wait` and `screen` as well, so a clock or args line after either is refused even
    // though no key has been given yet.
    keys_begun_ = true;
    if (word == "key") {
        ScriptKey k;
        if (!parse_key(rest, k)) return fail("unknown key");
        push(std::move(k));
    } else if (word == "type") {
        // The rest of the line as typed, spaces included: only the line end is cut.
        std::string_view typed = line.substr(line.find("type") + 4);
        // One space separates the item from its text; further ones are typed. "type  a" with two
        // spaces gives a space key and then a.
        if (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
        while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
        // Steps by the UTF-8 length of each character, while the key holds its Shift-JIS bytes:
        // full-width あ moves on three bytes and gives a two-byte key.
        for (std::size_t i = 0; i < typed.size();) {
            const std::size_t length = utf8_decode_one(typed, i).length;
            ScriptKey k;
            k.bytes = utf8_to_sjis(typed.substr(i, length));
            push(std::move(k));
            i += length;
        }
    } else if (word == "wait") {
        // Digits alone: a sign or a blank before them is no count of milliseconds the
        // recorder writes, and a script that has one means something else by it.
        const bool digits = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        // strtoll needs a closing null byte, which a string_view does not promise, hence the copy.
        // A number too large for long long comes back as the largest value and fails the limit
        // below.
        const std::string number(rest);
        const long long ms = digits ? std::strtoll(number.c_str(), nullptr, 10) : -1;
        if (ms < 0 || ms > WAIT_LINE_MAX_MS) return fail("wait needs milliseconds");
        // Waits add up without a bound of their own: a day a line, a line a byte at least.
        pending_wait_ += ms;
    } else if (word == "screen" && rest.empty()) {
        // Held until a key takes it; with no key after it, it is still pending when the script
        // ends.
        pending_screen_ = true;
    } else {
        return fail("unknown item");
    }
    return true;
}

// To be called once after the last line, as a missing line cannot be noticed before then. Plain
// scripts pass; a recording lacking both its clock and its args is reported for the clock.
bool ScriptLines::finish(std::string& error) {
    if (recording_ && (!found_.has_clock || !found_.has_args)) {
        error = "script line " + std::to_string(line_number_) +
                ": the recording ends before it sets its " + (found_.has_clock ? "args" : "clock");
        return false;
    }
    return true;
}

// Keys go to the host as each line is read, so after a failure it already holds those from the
// lines before. The end wait, `screen_at_end` and `setup` are set on success alone.
bool load_script(std::string_view text, HeadlessHost& host, std::string& error, bool* screen_at_end,
                 ScriptSetup* setup) {
    ScriptLines lines(setup != nullptr);
    const auto key = [&host](ScriptKey k) { host.add_key(std::move(k)); };
    while (!text.empty()) {
        // A last line without a line feed is passed on as cut, which matters to recordings alone.
        // Text that ends in a line feed gives no extra empty line after it.
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!lines.line(line, end == std::string_view::npos, key, error)) return false;
    }
    if (!lines.finish(error)) return false;
    host.set_end_wait(lines.end_wait_ms());
    if (screen_at_end) *screen_at_end = lines.screen_at_end();
    if (setup) *setup = lines.setup();
    return true;
}
