// The printf-style formatter of the console's prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/format.h"

namespace {

std::string printf_text(const char* format, long long value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string printf_text(const char* format, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The numbers come out as the C library writes them, flags, width and precision included.
TEST(Format, NumbersAsTheCLibraryWritesThem) {
    const char* integer_formats[][2] = {
        {"%d", "%lld"},           {"%5d", "%5lld"},         {"%-5d|", "%-5lld|"},
        {"%05d", "%05lld"},       {"%+d", "%+lld"},         {"% d", "% lld"},
        {"%.3d", "%.3lld"},       {"%8.3d", "%8.3lld"},     {"%x", "%llx"},
        {"%2d yen", "%2lld yen"}, {"%.70d", "%.70lld"},     {"%.100d", "%.100lld"},
        {"%+0120d", "%+0120lld"}, {"[%-+7d]", "[%-+7lld]"},
    };
    const long long integers[] = {0, 7, -7, 36, 12345, -2147483648LL, 8000000000000LL};
    for (const auto& f : integer_formats) {
        for (long long v : integers) {
            if (v < 0 && f[0][1] == 'x')
                continue; // a negative number in hexadecimal keeps its sign
            EXPECT_EQ(format_text(f[0], {v}), printf_text(f[1], v)) << f[0] << " " << v;
        }
    }
    EXPECT_EQ(format_text("%x", {-255}), "-ff");
    const char* real_formats[] = {"%.0f",  "%f",     "%.2f",     "%+.0f",
                                  "% .1f", "%12.0f", "%-12.0f|", "%012.0f"};
    const double reals[] = {0,    -0.0,    0.5,   1.5,   2.5,
                            100,  999.5,   -3.25, 8e12,  -8e12,
                            1e17, 9.99e17, 1e18,  -1e18, 4503599627370497.0,
                            1e300};
    for (const char* f : real_formats)
        for (double v : reals) EXPECT_EQ(format_text(f, {v}), printf_text(f, v)) << f << " " << v;
}

TEST(Format, TextsCharactersAndWhatIsNoConversion) {
    const std::string name = "\x82\xbd\x82\xeb\x82\xa4"; // three Shift-JIS characters
    EXPECT_EQ(format_text("%s\x82\xb3\x82\xf1", {name}), name + "\x82\xb3\x82\xf1");
    EXPECT_EQ(format_text("[%8s]", {name}), "[  " + name + "]");
    EXPECT_EQ(format_text("[%-8s]", {name}), "[" + name + "  ]");
    EXPECT_EQ(format_text("[%.4s]", {name}), "[" + name.substr(0, 4) + "]");
    EXPECT_EQ(format_text("100%%", {}), "100%");
    EXPECT_EQ(format_text("%c%c", {'A'}), "A");          // no argument for the second: nothing
    EXPECT_EQ(format_text("%q and %", {1}), "%q and %"); // unknown, and cut off at the end
    EXPECT_EQ(format_text("%ld %hd", {'A'}), "65 ");     // length modifiers are read past
    EXPECT_EQ(format_text("%-4c|%3c", {'a', 'b'}), "a   |  b");
    // A NUL character is a byte of the text like any other.
    EXPECT_EQ(format_text("a%cb", {0}), std::string("a\0b", 3));
}

// The prints share one buffer; a text formatted while another is still being read must not
// write over it.
TEST(Format, ATextFormattedWhileAnotherIsReadLeavesItAsItWas) {
    const FormattedText outer("%d yen", {1000});
    {
        const FormattedText inner("%s and more, far longer than the first text was: %d", {"x", 7});
        EXPECT_EQ(inner.text(), "x and more, far longer than the first text was: 7");
    }
    EXPECT_EQ(outer.text(), "1000 yen");
    const FormattedText next("%d", {5});
    EXPECT_EQ(next.text(), "5");
}

} // namespace
