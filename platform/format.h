// printf-style formatting of Shift-JIS texts.
//
// The game's formats are bytes: Shift-JIS never uses '%' as a trail byte, so the conversions
// are found byte by byte. Supported: %d %i %u %x %c %s %f with the flags "-0+ ", a width and a
// precision, and %%. A conversion without a matching argument writes nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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
// The same, added to the end of `out`.
void format_append(std::string& out, const char* format, std::initializer_list<FormatArg> args);

// A formatted text for the moment: the console's prints format into one buffer kept from print
// to print, so that printing allocates nothing once the buffer has grown. A text formatted
// while another is still in use (a print from inside a print) gets a buffer of its own.
class FormattedText {
  public:
    FormattedText(const char* format, std::initializer_list<FormatArg> args);
    ~FormattedText();
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;
    std::string_view text() const { return text_; }

  private:
    std::string own_;
    std::string_view text_;
    bool shared_ = false;
};
