#include "hosts/terminal/key_sequences.h"

#include <cstring>

#include "hosts/keys/today_keys.h"

namespace {

// Larger than any parameter of a key or of the position report (a row or a column).
constexpr int PARAMETER_MAX = 9999;

// Which PC key each of today's keys is lives in one table, shared with the window.
int today(TodayKey key, bool shift = false) {
    return pc_key_for(key, shift).pc_key;
}

int function_key(int n, bool shift) {
    return today(static_cast<TodayKey>(TODAY_F1 + n - 1), shift);
}

int arrow_key(char final) {
    switch (final) {
    case 'A':
    case 'a': return today(TODAY_UP);
    case 'B':
    case 'b': return today(TODAY_DOWN);
    case 'C':
    case 'c': return today(TODAY_RIGHT);
    case 'D':
    case 'd': return today(TODAY_LEFT);
    default: return 0;
    }
}

} // namespace

std::vector<int> sequence_parameters(const std::string& text) {
    std::vector<int> numbers(1, 0);
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
            if (numbers.back() > PARAMETER_MAX) return {};
        }
    }
    return numbers;
}

namespace {

// xterm's modifier parameter is 1 + a bit mask in which 1 is Shift.
bool shift_in(int modifier) {
    return modifier >= 2 && ((modifier - 1) & 1);
}

// ESC [ n ~ and rxvt's ESC [ n $ (shifted), ESC [ n ^ (control), ESC [ n @ (both).
int tilde_key(KeyFlavour flavour, int n, char final, int modifier) {
    bool shift = final == '$' || final == '@' || shift_in(modifier);
    switch (n) {
    case 1:
    case 7: return today(TODAY_HOME, shift);
    case 4:
    case 8: return today(TODAY_END, shift);
    case 2: return today(TODAY_INSERT, shift);
    case 3: return today(TODAY_DELETE, shift);
    case 5: return today(TODAY_PAGE_UP, shift);
    case 6: return today(TODAY_PAGE_DOWN, shift);
    default: break;
    }
    if (n >= 11 && n <= 15) return function_key(n - 10, shift);
    if (n >= 17 && n <= 21) return function_key(n - 11, shift);
    // Above F10 the terminals part ways: rxvt sends Shift+F1..F10 as 23..34 (with 27 and 30
    // left out); the others send F11 and F12 as 23 and 24 and Shift+F1..F8 as F13..F20.
    static constexpr int AFTER_F10[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 10; ++i) {
        if (AFTER_F10[i] != n) continue;
        if (flavour == FLAVOUR_RXVT) return final == '$' ? 0 : function_key(i + 1, true);
        if (i < 2 || shift) return 0; // F11, F12 and their shifted forms
        return function_key(i - 1, true);
    }
    return 0;
}

} // namespace

SequenceKey csi_sequence_key(KeyFlavour flavour, const std::string& body) {
    if (body.size() == 2 && body[0] == '[') // the Linux console's F1..F5: ESC [ [ A..E
        return {function_key(body[1] - 'A' + 1, false), {}};
    char final = body.back();
    std::vector<int> numbers = sequence_parameters(body.substr(0, body.size() - 1));
    if (numbers.empty()) return {};
    int modifier = numbers.size() > 1 ? numbers[1] : 0;
    if (int arrow = arrow_key(final)) return {arrow, {}};
    // st with the keypad in its normal mode: Insert and Delete as the editing codes of a
    // terminal (insert mode on, delete a character).
    if (flavour == FLAVOUR_ST && body == "4h") return {today(TODAY_INSERT), {}};
    if (flavour == FLAVOUR_ST && body == "P") return {today(TODAY_DELETE), {}};
    switch (final) {
    case 'H': return {today(TODAY_HOME, shift_in(modifier)), {}};
    case 'F': return {today(TODAY_END, shift_in(modifier)), {}};
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return {function_key(final - 'P' + 1, shift_in(modifier)), {}};
    case '~':
    case '$':
    case '^':
    case '@': return {tilde_key(flavour, numbers[0], final, modifier), {}};
    default: return {};
    }
}

SequenceKey ss3_sequence_key(const std::string& body) {
    char final = body.back();
    std::vector<int> numbers = sequence_parameters(body.substr(0, body.size() - 1));
    if (numbers.empty()) return {};
    bool shift = shift_in(numbers.back());
    if (int arrow = arrow_key(final)) return {arrow, {}};
    switch (final) {
    case 'H': return {today(TODAY_HOME, shift), {}};
    case 'F': return {today(TODAY_END, shift), {}};
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return {function_key(final - 'P' + 1, shift), {}};
    case 'M': return {0, "\r"}; // keypad Enter
    default: break;
    }
    // The keypad in application mode: digits, point and the operators.
    static constexpr char KEYPAD_FINALS[] = "pqrstuvwxynjkmo";
    static constexpr char KEYPAD_BYTES[] = "0123456789.*+-/";
    if (const char* at = std::strchr(KEYPAD_FINALS, final); at && final)
        return {0, std::string(1, KEYPAD_BYTES[at - KEYPAD_FINALS])};
    return {};
}
