// printf-style formatting of Shift-JIS texts.
//
// The game's formats are bytes: Shift-JIS never uses '%' as a trail byte, so the conversions
// are found byte by byte. Supported: %d %i %u %x %c %s %f with the flags "-0+ ", a width and a
// precision, and %%. A conversion without a matching argument writes nothing.
#pragma once

#include <initializer_list>
#include <string>

struct FormatArg {
    enum Kind { integer, real, text } kind;
    long long i = 0;
    double d = 0;
    const char* s = nullptr;

    FormatArg(int v) : kind(integer), i(v) {}
    FormatArg(unsigned v) : kind(integer), i(v) {}
    FormatArg(long v) : kind(integer), i(v) {}
    FormatArg(long long v) : kind(integer), i(v) {}
    FormatArg(short v) : kind(integer), i(v) {}
    FormatArg(char v) : kind(integer), i(static_cast<unsigned char>(v)) {}
    FormatArg(unsigned char v) : kind(integer), i(v) {}
    FormatArg(double v) : kind(real), d(v) {}
    FormatArg(const char* v) : kind(text), s(v) {}
    FormatArg(const std::string& v) : kind(text), s(v.c_str()) {}
};

std::string format_text(const char* format, std::initializer_list<FormatArg> args);
