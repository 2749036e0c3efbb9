/*
 * Turns a printf-style format and a list of typed arguments into bytes. format_append walks the
 * format once, gathers the flags, width and precision of a conversion into a Spec, has the value
 * made into digits or text, and lets pad_into add it to the output at its width. format_text runs
 * it on a fresh string; FormattedText runs it on one static buffer, or on its own string while
 * another object holds that buffer. The static buffer and its flag belong to one thread at a time.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

struct Spec {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: `%f` then takes 6 places and
    // `%s` the whole text.
    int precision = -1;
    char conversion = 0;
};

// `body` (its sign, if any, first) padded to the width.
void pad_into(std::string& out, std::string_view body, const Spec& spec, bool numeric) {
    // Counted in bytes: width 6 with a body of `-42` leaves 3 to fill, giving `-00042` with the
    // zero flag, or `-42` and three spaces with the left flag, which wins when both are set.
    int fill = spec.width - static_cast<int>(body.size());
    if (fill <= 0) {
        out += body;
    } else if (spec.left) {
        out += body;
        out.append(static_cast<std::size_t>(fill), ' ');
    } else if (spec.zero && numeric) {
        // Zeros go after a sign.
        std::size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' '));
        out.append(body.substr(0, sign));
        out.append(static_cast<std::size_t>(fill), '0');
        out.append(body.substr(sign));
    } else {
        out.append(static_cast<std::size_t>(fill), ' ');
        out += body;
    }
}

// A sign, zeros up to the precision and the digits, in decimal or lower-case hexadecimal; in
// `text`, or in `long_text` for a precision beyond it.
std::string_view format_integer(long long value, const Spec& spec, char (&text)[96],
                                std::string& long_text) {
    // Negated as unsigned, because the lowest long long has no positive counterpart: 0 minus 2^63
    // wraps to 2^63, its right magnitude.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    char digits[32];
    const int base = spec.conversion == 'x' ? 16 : 10;
    const char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    const char sign = value < 0 ? '-' : (spec.plus ? '+' : (spec.space ? ' ' : 0));
    std::size_t zeros = 0;
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) > count)
        zeros = static_cast<std::size_t>(spec.precision) - count;
    // The 1 keeps room for a sign whether or not there is one, so a precision up to 95 fits in
    // `text` and 96 goes to `long_text`.
    if (1 + zeros + count > sizeof text) {
        if (sign) long_text += sign;
        long_text.append(zeros, '0');
        long_text.append(digits, count);
        return long_text;
    }
    std::size_t length = 0;
    if (sign) text[length++] = sign;
    for (std::size_t i = 0; i < zeros; ++i) text[length++] = '0';
    for (std::size_t i = 0; i < count; ++i) text[length++] = digits[i];
    return {text, length};
}

std::string_view format_real(double value, const Spec& spec, char (&text)[400]) {
    // Money is whole yen shown with "%.0f": a whole number well inside a 64-bit integer is
    // written as that integer, the very digits the C library writes. A negative zero, a
    // fraction, a flag or a precision of digits goes to the C library.
    if (spec.precision == 0 && !spec.plus && !spec.space && value > -1e18 && value < 1e18 &&
        value == static_cast<double>(static_cast<long long>(value)) &&
        (value != 0 || !std::signbit(value))) {
        const char* end =
            std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr;
        return {text, static_cast<std::size_t>(end - text)};
    }
    // Capped at 60 so that the longest result fits: a sign, 309 digits, the point and 60 places
    // make 371 of the 400 bytes.
    int precision = spec.precision < 0 ? 6 : (spec.precision > 60 ? 60 : spec.precision);
    int length = std::snprintf(
        text, sizeof text, spec.plus ? "%+.*f" : (spec.space ? "% .*f" : "%.*f"), precision, value);
    if (length < 0) length = 0;
    // snprintf returns the length it wanted, so the view is held to what the buffer can contain.
    return {text, std::min(static_cast<std::size_t>(length), sizeof text - 1)};
}

} // namespace

void format_append(std::string& out, const char* format, std::initializer_list<FormatArg> args) {
    const FormatArg* next = args.begin();
    const FormatArg* end = args.end();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            // Plain text up to the next conversion, in one piece.
            const char* run = p;
            while (p[1] && p[1] != '%') ++p;
            // `p` stays on the last byte of the run, since the loop's own step moves past it.
            out.append(run, static_cast<std::size_t>(p - run + 1));
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        Spec spec;
        // A 0 is a flag only before the width: `%05d` sets it with width 5, `%10d` does not.
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
        if (*p == '.') {
            spec.precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
        }
        while (*p == 'l' || *p == 'h') ++p; // length modifiers: the argument knows its type
        spec.conversion = *p;
        if (!*p) {
            out.append(start); // an unfinished conversion at the end stands as written
            break;
        }
        if (spec.conversion != 'd' && spec.conversion != 'i' && spec.conversion != 'u' &&
            spec.conversion != 'x' && spec.conversion != 'c' && spec.conversion != 's' &&
            spec.conversion != 'f') {
            out.append(start, static_cast<std::size_t>(p - start + 1));
            continue;
        }
        if (next == end) continue;
        const FormatArg& arg = *next++;
        switch (spec.conversion) {
        case 'c': {
            long long code = arg.kind == FormatArg::integer ? arg.i : 0;
            const char byte = static_cast<char>(code);
            pad_into(out, std::string_view(&byte, 1), spec, false);
            break;
        }
        case 's': {
            // A number or a null pointer gives an empty text, still padded to the width.
            std::string_view text = arg.kind == FormatArg::text && arg.s ? arg.s : "";
            if (spec.precision >= 0 && static_cast<int>(text.size()) > spec.precision)
                text = text.substr(0, static_cast<std::size_t>(spec.precision));
            pad_into(out, text, spec, false);
            break;
        }
        case 'f': {
            double value = arg.kind == FormatArg::real      ? arg.d
                           : arg.kind == FormatArg::integer ? static_cast<double>(arg.i)
                                                            : 0.0;
            char text[400];
            pad_into(out, format_real(value, spec, text), spec, true);
            break;
        }
        default: {
            long long value = arg.kind == FormatArg::integer ? arg.i
                              : arg.kind == FormatArg::real  ? static_cast<long long>(arg.d)
                                                             : 0;
            // Both buffers live here because the view returned points into one of them until
            // pad_into has copied it.
            char text[96];
            std::string long_text;
            pad_into(out, format_integer(value, spec, text, long_text), spec, true);
            break;
        }
        }
    }
}

namespace {

// The buffer of FormattedText, and whether a text in it is being read.
std::string shared_text;
bool shared_text_in_use = false;

} // namespace

// The initializer reads the flag before the body sets it, so the outermost object gets the shared
// buffer and one made during its life gets `own_`.
FormattedText::FormattedText(const char* format, std::initializer_list<FormatArg> args)
    : shared_(!shared_text_in_use) {
    std::string& out = shared_ ? shared_text : own_;
    if (shared_) {
        shared_text_in_use = true;
        shared_text.clear();
    }
    format_append(out, format, args);
    // Taken last, as appending may move the string's storage.
    text_ = out;
}

FormattedText::~FormattedText() {
    // Only the object that claimed the buffer frees it; a nested one must leave the flag set for
    // the outer one.
    if (shared_) shared_text_in_use = false;
}

std::string format_text(const char* format, std::initializer_list<FormatArg> args) {
    std::string out;
    format_append(out, format, args);
    return out;
}
