/*
 * Builds a text by walking the format once and taking the arguments from left to right. A
 * conversion other than %% is parsed into a Spec, its argument becomes a body of sign and digits
 * or of text, and pad_into sets that body in its field. Only pad_into applies the width;
 * format_integer and format_real leave it alone. Text arguments are held as pointers, so their
 * strings must live until the call returns.
 */
#include "platform/format.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Spec {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.s" cuts a text to nothing, "%s"
    // keeps it whole.
    int precision = -1;
    char conversion = 0;
};

// The width is a minimum in bytes, so a longer body is never cut. The left flag is tested before
// zero and wins over it.
void pad_into(std::string& out, const std::string& body, const Spec& spec, bool numeric) {
    int fill = spec.width - static_cast<int>(body.size());
    if (fill <= 0) {
        out += body;
    } else if (spec.left) {
        out += body;
        out.append(static_cast<std::size_t>(fill), ' ');
    } else if (spec.zero && numeric) {
        // Zeros go after a sign.
        std::size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' '));
        // For "%05d" and -42 the fill is 2 and the sign 1, giving "-", "00", "42": "-0042".
        out.append(body, 0, sign);
        out.append(static_cast<std::size_t>(fill), '0');
        out.append(body, sign);
    } else {
        out.append(static_cast<std::size_t>(fill), ' ');
        out += body;
    }
}

std::string format_integer(long long value, const Spec& spec) {
    char digits[32];
    // Negating in unsigned arithmetic keeps the lowest long long defined, as its magnitude does
    // not fit the signed type.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    if (spec.conversion == 'x')
        std::snprintf(digits, sizeof digits, "%llx", magnitude);
    else
        std::snprintf(digits, sizeof digits, "%llu", magnitude);
    std::string body;
    if (value < 0)
        body = "-";
    else if (spec.plus)
        body = "+";
    else if (spec.space)
        body = " ";
    std::string number = digits;
    // The precision counts digits without the sign, so the zeros go in before the sign is joined:
    // "%+.3d" with 7 gives "+007".
    if (spec.precision >= 0 && static_cast<int>(number.size()) < spec.precision)
        number.insert(0, static_cast<std::size_t>(spec.precision) - number.size(), '0');
    return body + number;
}

std::string format_real(double value, const Spec& spec) {
    char text[400];
    // The cap keeps the longest finite value inside the buffer: a sign, 309 digits, a point and 60
    // decimals make 371 characters.
    int precision = spec.precision < 0 ? 6 : (spec.precision > 60 ? 60 : spec.precision);
    std::snprintf(text, sizeof text, spec.plus ? "%+.*f" : (spec.space ? "% .*f" : "%.*f"),
                  precision, value);
    return text;
}

} // namespace

std::string format_text(const char* format, std::initializer_list<FormatArg> args) {
    std::string out;
    const FormatArg* next = args.begin();
    const FormatArg* end = args.end();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Keeps the place of the '%', so that a conversion that cannot be carried out can be
        // copied as written.
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        Spec spec;
        // Flags may come in any order and repeat. A leading 0 is taken here, so the width starts
        // at the first digit from 1 to 9.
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
            // Leaving the loop matters: p is on the terminator, and another ++p would step past
            // it.
            break;
        }
        if (spec.conversion != 'd' && spec.conversion != 'i' && spec.conversion != 'u' &&
            spec.conversion != 'x' && spec.conversion != 'c' && spec.conversion != 's' &&
            spec.conversion != 'f') {
            // An unknown conversion is copied with its flags and width, and takes no argument.
            out.append(start, static_cast<std::size_t>(p - start + 1));
            continue;
        }
        if (next == end) continue;
        // The argument is used up whatever its kind; one that does not suit the conversion counts
        // as 0 or an empty text.
        const FormatArg& arg = *next++;
        switch (spec.conversion) {
        case 'c': {
            long long code = arg.kind == FormatArg::integer ? arg.i : 0;
            pad_into(out, std::string(1, static_cast<char>(code)), spec, false);
            break;
        }
        case 's': {
            std::string text = arg.kind == FormatArg::text && arg.s ? arg.s : "";
            // The precision counts bytes, so a two-byte character uses two of it.
            if (spec.precision >= 0 && static_cast<int>(text.size()) > spec.precision)
                text.resize(static_cast<std::size_t>(spec.precision));
            pad_into(out, text, spec, false);
            break;
        }
        case 'f': {
            double value = arg.kind == FormatArg::real      ? arg.d
                           : arg.kind == FormatArg::integer ? static_cast<double>(arg.i)
                                                            : 0.0;
            pad_into(out, format_real(value, spec), spec, true);
            break;
        }
        default: {
            long long value = arg.kind == FormatArg::integer ? arg.i
                              : arg.kind == FormatArg::real  ? static_cast<long long>(arg.d)
                                                             : 0;
            pad_into(out, format_integer(value, spec), spec, true);
            break;
        }
        }
    }
    return out;
}
