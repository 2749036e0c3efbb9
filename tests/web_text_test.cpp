// The page's text copy of the screen: a row as a reader sees it, and only changed rows sent.
#include <utility>
#include <vector>

#include "hosts/web/web_text.h"
#include "platform/sjis_literal.h"
#include "tests/bench.h"

namespace {

// Each test draws on the shared console and checks the text made from it. One reads row 1 back
// through web_row_text; the other gives web_text_update a callback that collects the rows it
// reports. SetUp runs an empty program on the bench first, and the drawing follows outside
// bench.run.
struct WebTextTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        bench.run([] {});
    }
};

TEST_F(WebTextTest, ARowReadsAsItIsSeen) {
    struct Case {
        const char* what;
        void (*draw)();
        const char* reads;
    };
    const Case cases[] = {
        {"blanks at the end dropped, those inside kept", [] { print_direct("  a  b   "); },
         "  a  b"},
        {"a two-byte character once", [] { print_direct("賭け金"_sj); }, "賭け金"},
        {"text in black is not seen", [] { print_stream("OK \x1b[16mｵｰｹｰ\x1b[m go"_sj); },
         "OK      go"},
        {"invisible text at the end leaves nothing behind",
         [] { print_stream("\x1b[16mﾆﾅﾘﾏｼﾀ\x1b[m"_sj); }, ""},
        {"a reversed bar keeps its text", [] { print_stream("\x1b[47mBAR\x1b[m"); }, "BAR"},
        {"the right half left alone by an overwritten left half is a blank",
         [] {
             // The circles cover columns 1-2 and 3-4. The x on column 3 replaces the second one's
             // left half, so column 4 reads as a blank and is dropped at the row's end.
             print_direct("○○"_sj);
             move_cursor(3, 1);
             print_direct("x");
         },
         "○x"},
        {"full-width blanks at the end dropped too", [] { print_direct("a　　"_sj); }, "a"},
    };
    for (const Case& c : cases) {
        // Every case is read from row 1, so the last case's text must go first.
        clear_window();
        c.draw();
        EXPECT_EQ(web_row_text(console(), 1), c.reads) << c.what;
    }
}

TEST_F(WebTextTest, OnlyRowsThatReadDifferentlyAreSent) {
    // One copy serves all three updates, as each is compared with what the last one left there.
    WebScreenText copy;
    std::vector<std::pair<int, std::string>> sent;
    auto send = [&sent](int row, const std::string& text) { sent.emplace_back(row, text); };

    clear_window();
    move_cursor(1, 3);
    print_direct("ring");
    web_text_update(copy, console(), send);
    ASSERT_EQ(sent.size(), 25u) << "the first look sends every row";
    // Rows count from 1 and arrive in order, so index 2 holds row 3.
    EXPECT_EQ(sent[2], std::make_pair(3, std::string("ring")));

    sent.clear();
    web_text_update(copy, console(), send);
    EXPECT_TRUE(sent.empty()) << "nothing changed";

    // A colour change reads the same; a new character on another row does not.
    move_cursor(1, 3);
    set_text_color(COLOUR_RED);
    print_direct("ring");
    move_cursor(5, 21);
    print_direct("7");
    web_text_update(copy, console(), send);
    ASSERT_EQ(sent.size(), 1u);
    // Starting at column 5 leaves four blanks before the 7.
    EXPECT_EQ(sent[0], std::make_pair(21, std::string("    7")));
}

} // namespace
