// The text screen: both routes, the escape interpreter, wrapping, scrolling, save and restore.
#include "platform/sjis_literal.h"
#include "tests/bench.h"

namespace {

// A bench whose game is whatever the test body does with the console.
struct ConsoleTest : ::testing::Test {
    Bench bench;
    void SetUp() override {
        // The empty game leaves the console in its starting state. The test bodies then call the
        // console directly, after this run has returned.
        bench.run([] {});
    }
};

// A two-cell character cannot be split over the edge. With one cell left in row 3, that cell stays
// blank, the halves go to columns 1 and 2 of row 4, and the cursor ends in column 3.
TEST_F(ConsoleTest, FullWidthCharacterAtColumn80StartsTheNextRow) {
    move_cursor(80, 3);
    print_direct("○"_sj);
    EXPECT_EQ(cell_at(80, 3).code, ' ');
    EXPECT_EQ(cell_at(1, 4).part, CELL_LEFT);
    EXPECT_EQ(cell_at(2, 4).part, CELL_RIGHT);
    EXPECT_EQ(cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(ConsoleTest, StreamTextEndingInLineFeedLeavesTheCursorInColumn1) {
    move_cursor(10, 5);
    // On the stream route a line feed also returns to column 1. The same bytes sent directly end
    // at column 10 + 3 = 13.
    print_stream("abc\n");
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 6);
    // The direct route's line feed keeps the column.
    move_cursor(10, 5);
    print_direct("abc\n");
    EXPECT_EQ(cursor_column(), 13);
    EXPECT_EQ(cursor_row(), 6);
}

TEST_F(ConsoleTest, APageThatFillsTheScreenStandsStill) {
    std::string line(80, 'x');
    // No cursor move precedes the loop, so it relies on starting at the top left. The 2000th
    // character fills (80,25), and the scroll must wait for the character after it; otherwise row
    // 1 would already have lost its 'B'.
    for (int r = 1; r <= 25; ++r) {
        line[0] = static_cast<char>('A' + r);
        print_direct(line.c_str());
    }
    EXPECT_EQ(Bench::row(1)[0], 'B');
    EXPECT_EQ(Bench::row(25)[0], 'Z');
    // The next character scrolls.
    print_direct("!");
    EXPECT_EQ(Bench::row(1)[0], 'C');
    EXPECT_EQ(Bench::row(25).substr(0, 2), "! ");
}

TEST_F(ConsoleTest, TextWrapsAfterColumn80AndScrollsBelowRow25) {
    move_cursor(78, 25);
    // "abc" fills columns 78 to 80 of the last row. The "d" needs a new row, so the screen moves
    // up one: "abc" lands on row 24 and "d" opens row 25.
    print_stream("abcd");
    EXPECT_EQ(Bench::text_at(78, 24, 3), "abc");
    EXPECT_EQ(Bench::text_at(1, 25, 2), "d ");
    print_stream("\n");
    EXPECT_EQ(Bench::text_at(1, 24, 1), "d");
}

TEST_F(ConsoleTest, ColoursAndReverseOfTheStreamSequences) {
    struct Case {
        const char* sequence;
        char letter;
    };
    // Lower-case letters stand for reversed cells, as for 43 and 47. The codes 17 and 31 both give
    // red, and an empty parameter acts like 0.
    const Case cases[] = {
        {"\x1b[16m", 'K'}, {"\x1b[17m", 'R'}, {"\x1b[21m", 'Y'}, {"\x1b[22m", 'C'},
        {"\x1b[43m", 'y'}, {"\x1b[47m", 'w'}, {"\x1b[m", 'W'},   {"\x1b[31m", 'R'},
        {"\x1b[18m", 'B'}, {"\x1b[20m", 'G'}, {"\x1b[19m", 'M'}, {"\x1b[0m", 'W'},
    };
    int column = 1;
    for (const Case& c : cases) {
        move_cursor(column, 3);
        // The closing reset keeps one case's colour from leaking into the next. Stepping two
        // columns gives every X a cell of its own, from column 1 to column 23.
        print_stream("%sX\x1b[m", c.sequence);
        EXPECT_EQ(Bench::colours(3)[static_cast<std::size_t>(column - 1)], c.letter) << c.sequence;
        column += 2;
    }
}

TEST_F(ConsoleTest, DirectColourIsIndependentOfTheStream) {
    // Each route keeps its own colour: the later red of the stream must not change the yellow of
    // "a", nor the yellow tint "b".
    set_text_color(COLOUR_YELLOW);
    print_stream("\x1b[17m");
    move_cursor(1, 1);
    print_direct("a");
    print_stream("b");
    EXPECT_EQ(Bench::colours(1).substr(0, 2), "YR");
}

TEST_F(ConsoleTest, EraseSequences) {
    auto fill = [] {
        for (int r = 1; r <= 25; ++r) {
            move_cursor(1, r);
            // The 80th character of row 25 must not scroll, or the page would be left with an
            // empty bottom row.
            print_direct(std::string(80, 'x').c_str());
        }
    };
    fill();
    move_cursor(5, 3);
    // Erasing runs from the cursor's own cell to the row's end: from column 5, four characters
    // survive and 76 cells become blank. The cursor stays put.
    print_stream("\x1b[0K");
    EXPECT_EQ(Bench::row(3), "xxxx" + std::string(76, ' '));
    EXPECT_EQ(cursor_column(), 5);
    print_stream("\x1b[2K");
    EXPECT_EQ(Bench::row(3), std::string(80, ' '));
    EXPECT_EQ(cursor_column(), 5);
    move_cursor(3, 24);
    // This clears from (3,24) to the end of the screen, so two characters of row 24 and all of row
    // 23 remain.
    print_stream("\x1b[J");
    EXPECT_EQ(Bench::row(24), "xx" + std::string(78, ' '));
    EXPECT_EQ(Bench::row(25), std::string(80, ' '));
    EXPECT_EQ(Bench::row(23), std::string(80, 'x'));
}

TEST_F(ConsoleTest, CursorMovesStayOnTheScreen) {
    struct Case {
        const char* sequence;
        int column, row;
    };
    const Case cases[] = {
        {"\x1b[A", 40, 11},
        {"\x1b[1A", 40, 11},
        {"\x1b[D", 39, 12},
        {"\x1b[3D", 37, 12},
        {"\x1b[13D", 27, 12},
        {"\x1b[40C", 80, 12},
        {"\x1b[41C", 80, 12},
        {"\x1b[99D", 1, 12},
        {"\x1b[5;7H", 7, 5},
        {"\x08", 39, 12},
        {"\r", 1, 12},
        // Tab: the next of columns 9, 17 ... 73, from one or from between them; the last column
        // past the last of them.
        {"\t", 41, 12},
        {"\t\t", 49, 12},
        {"\t\t\t\t\t\t", 80, 12},
    };
    for (const Case& c : cases) {
        move_cursor(40, 12);
        print_stream(c.sequence);
        EXPECT_EQ(cursor_column(), c.column) << c.sequence;
        EXPECT_EQ(cursor_row(), c.row) << c.sequence;
    }
    move_cursor(40, 1);
    print_stream("\x1b[A");
    EXPECT_EQ(cursor_row(), 1);
    move_cursor(1, 2);
    print_stream("\x1b[40C");
    EXPECT_EQ(cursor_column(), 41);
}

TEST_F(ConsoleTest, UnknownAndSplitSequencesNeverShowAsText) {
    move_cursor(1, 1);
    // Unknown sequences are swallowed whole, parameters included. ESC with a parenthesis takes one
    // more byte, the K, so the "d" after it is text again.
    print_stream("a\x1b[12;3zb\x1b[?25lc\x1b)Kd");
    EXPECT_EQ(Bench::text_at(1, 1, 5), "abcd ");
    // The interpreter has to keep its state between calls: the three pieces together form one
    // colour sequence, and the R in column 5 comes out red.
    print_stream("\x1b[");
    print_stream("17");
    print_stream("mR\x1b[m");
    EXPECT_EQ(Bench::text_at(5, 1, 2), "R ");
    EXPECT_EQ(Bench::colours(1)[4], 'R');
}

TEST_F(ConsoleTest, CursorAndFunctionLineFlags) {
    // The sense is inverted: "h" hides the cursor or the function line, and "l" shows it again.
    print_stream("\x1b[>5h\x1b[>1h");
    EXPECT_FALSE(console().cursor_visible);
    EXPECT_FALSE(console().function_line_visible);
    print_stream("\x1b[>5l\x1b[>1l");
    EXPECT_TRUE(console().cursor_visible);
    EXPECT_TRUE(console().function_line_visible);
}

TEST_F(ConsoleTest, OverwritingHalfAFullWidthCharacterBlanksTheOtherHalf) {
    move_cursor(10, 2);
    print_direct("○○"_sj);
    move_cursor(11, 2);
    // The "a" hits the right half of the first circle, so its left half in column 10 is blanked
    // too. The second circle in columns 12 and 13 stays intact.
    print_direct("a");
    EXPECT_EQ(Bench::text_at(10, 2, 4), " a○");
    move_cursor(10, 2);
    print_stream("\x1b[0K");
    EXPECT_EQ(Bench::text_at(10, 2, 4), "    ");
}

TEST_F(ConsoleTest, WholeScreenSaveAndRestoreIncludesRow25) {
    for (int r = 1; r <= 25; ++r) {
        move_cursor(1, r);
        set_text_color(r % 8);
        print_direct("%d行目"_sj, r);
    }
    print_stream("\x1b[25;70H\x1b[43mbar\x1b[m");
    std::string before = Bench::screen();
    std::vector<std::string> colours_before;
    for (int r = 1; r <= 25; ++r) colours_before.push_back(Bench::colours(r));
    ScreenBlock saved;
    save_screen_block(1, 1, 80, 25, saved);
    // Clearing first, row 25 included, makes sure that the comparison below can succeed through
    // the restore alone.
    clear_window();
    EXPECT_EQ(Bench::row(25), std::string(80, ' '));
    restore_screen_block(1, 1, 80, 25, saved);
    EXPECT_EQ(Bench::screen(), before);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(Bench::colours(r), colours_before[r - 1]);
}

TEST_F(ConsoleTest, InvisibleStreamTextIsAnnouncedAndErased) {
    move_cursor(1, 2);
    // Black text is recorded as an announcement without its surrounding spaces, and the record
    // outlives the erasure of its cells.
    print_stream("\x1b[16m ｿﾞﾙｳﾞｪｲﾝ \r\x1b[0K\x1b[m"_sj);
    EXPECT_EQ(Bench::text_at(1, 2, 10), std::string(10, ' '));
    // Left in place, it stands in black.
    print_stream("\x1b[16m%dﾊﾞﾝﾊﾟｽ\x1b[m"_sj, 3);
    ASSERT_EQ(Bench::announcements().size(), 2u);
    EXPECT_EQ(Bench::announcements()[0], "ｿﾞﾙｳﾞｪｲﾝ");
    EXPECT_EQ(Bench::announcements()[1], "3ﾊﾞﾝﾊﾟｽ");
    EXPECT_EQ(console().announcements[0].row, 2);
    EXPECT_EQ(Bench::colours(2).substr(0, 3), "KKK");
}

TEST_F(ConsoleTest, ControlBytesWrittenDirectlyShowAsPictures) {
    move_cursor(1, 1);
    // The direct route interprets no sequence: ESC takes one cell as a picture and "[31m" follows
    // as plain text, seven cells in all.
    print_direct("a\x1b[31mb");
    EXPECT_EQ(Bench::text_at(1, 1, 7), "a␛[31mb");
}

// DEL is no control code of the console: through either route it is a character of one cell.
TEST_F(ConsoleTest, DelTakesACellOnBothRoutes) {
    move_cursor(1, 1);
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    print_stream("a\x7f"
                 "b");
    EXPECT_EQ(Bench::text_at(1, 1, 3), "a\u2421b");
    EXPECT_EQ(cursor_column(), 4);
    // Each backspace only moves the cursor, from 4 to 3 and then to 2; the erase after it is what
    // blanks the cell.
    print_stream("\x08\x1b[0K\x08\x1b[0K");
    EXPECT_EQ(Bench::text_at(1, 1, 3), "a  ");
    print_direct("\x7f");
    EXPECT_EQ(Bench::text_at(1, 1, 3), "a\u2421 ");
}

// Where the screen holds half a character: a left half without its right half after it, or a
// right half without its left half before it. Empty when every character stands whole.
std::string half_characters() {
    std::string found;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            const Cell& cell = cell_at(c, r);
            const bool whole_left = c < SCREEN_COLUMNS && cell_at(c + 1, r).part == CELL_RIGHT &&
                                    cell_at(c + 1, r).code == cell.code;
            const bool whole_right =
                c > 1 && cell_at(c - 1, r).part == CELL_LEFT && cell_at(c - 1, r).code == cell.code;
            if ((cell.part == CELL_LEFT && !whole_left) ||
                (cell.part == CELL_RIGHT && !whole_right))
                found += " " + std::to_string(c) + "," + std::to_string(r);
        }
    return found;
}

// Every operation that replaces a span of cells: a full-width character cut by either end of
// the span goes blank whole, and nothing beyond the span changes. Row 3 starts as
// "ab◎◎◎◎cd" (the double circles in columns 3-4, 5-6, 7-8 and 9-10), rows 4-6 as six circles.
TEST_F(ConsoleTest, ACharacterCutByTheEdgeOfAChangedSpanGoesBlankWhole) {
    struct Case {
        const char* what;
        std::function<void()> change;
        int row;
        std::string expected; // the row, blanks at its end taken off
    };
    const auto restore = [](int left, int right, int to_left, int to_right, int to_row) {
        ScreenBlock saved;
        save_screen_block(left, 3, right, 3, saved);
        restore_screen_block(to_left, to_row, to_right, to_row, saved);
    };
    const Case cases[] = {
        {"erase to the end from a right half", [] { print_stream("\x1b[3;6H\x1b[0K"); }, 3, "ab◎"},
        {"erase to the end from a left half", [] { print_stream("\x1b[3;5H\x1b[0K"); }, 3, "ab◎"},
        {"erase from the start to a left half", [] { print_stream("\x1b[3;5H\x1b[1K"); }, 3,
         "      ◎◎cd"},
        {"erase from the start to a right half", [] { print_stream("\x1b[3;4H\x1b[1K"); }, 3,
         "    ◎◎◎cd"},
        {"erase the screen from a right half: its row", [] { print_stream("\x1b[4;4H\x1b[J"); }, 4,
         "○"},
        {"erase the screen from a right half: the next row",
         [] { print_stream("\x1b[4;4H\x1b[J"); }, 5, ""},
        {"erase the screen up to a left half: its row", [] { print_stream("\x1b[5;7H\x1b[1J"); }, 5,
         "        ○○"},
        {"erase the screen up to a left half: the row before",
         [] { print_stream("\x1b[5;7H\x1b[1J"); }, 4, ""},
        {"erase the screen up to a left half: the row after",
         [] { print_stream("\x1b[5;7H\x1b[1J"); }, 6, "○○○○○○"},
        {"restore one-byte cells into the middle of circles", [&] { restore(1, 2, 4, 5, 6); }, 6,
         "○ ab ○○○"},
        {"restore one-byte cells over a whole circle", [&] { restore(1, 2, 3, 4, 6); }, 6,
         "○ab○○○○"},
        {"restore a block cut through a character at both ends", [&] { restore(4, 9, 2, 7, 5); }, 5,
         "  ◎◎  ○○"},
        {"restore a block that starts left of the screen", [&] { restore(1, 12, -2, 9, 4); }, 4,
         " ◎◎◎cd ○"},
        {"restore a block that runs past column 80", [&] { restore(1, 12, 76, 87, 4); }, 4,
         "○○○○○○" + std::string(63, ' ') + "ab◎"},
        {"a full-width character over a right half and a left half",
         [] {
             move_cursor(4, 6);
             print_direct("●"_sj);
         },
         6, "○ ● ○○○"},
        {"a full-width character over a whole one",
         [] {
             move_cursor(5, 6);
             print_direct("●"_sj);
         },
         6, "○○●○○○"},
        {"a one-byte character over a left half",
         [] {
             move_cursor(7, 3);
             print_direct("z");
         },
         3, "ab◎◎z ◎cd"},
    };
    for (const Case& c : cases) {
        bench.run([&c] {
            move_cursor(1, 3);
            print_direct("ab◎◎◎◎cd"_sj);
            for (int r = 4; r <= 6; ++r) {
                move_cursor(1, r);
                print_direct("○○○○○○"_sj);
            }
            c.change();
        });
        EXPECT_EQ(trimmed(Bench::row(c.row)), c.expected) << c.what;
        EXPECT_EQ(half_characters(), "") << c.what;
    }
}

// All the cells and the cursor, to compare two ways of writing the same text.
std::string screen_state() {
    std::string state;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            const Cell& cell = cell_at(c, r);
            state += std::to_string(cell.code) + "/" + std::to_string(cell.part) + "/" +
                     std::to_string(cell.colour) + "/" + std::to_string(cell.reverse) + " ";
        }
    return state + "cursor " + std::to_string(cursor_column()) + "," +
           std::to_string(cursor_row()) + (console().wrap_pending ? " wrap" : "");
}

// Text is written a run at a time where it can be; wherever a text is cut into writes, and by
// whichever route printable text goes, the cells come out the same.
TEST_F(ConsoleTest, TextCutAnywhereIntoWritesFillsTheSameCells) {
    const std::string texts[] = {
        "ab◎c"_sj,
        std::string("x\x82") + "a\x82\x82\x7f", // lone lead bytes, a lead and its trail, DEL
        "ｱｲｳｴｵ ﾊﾟﾆｯｸ"_sj,
        std::string(79, 'w') + "◎◎"_sj,     // a full-width character reaching column 80 goes on
        std::string(1918, 'z') + "終了"_sj, // the last row's end: the screen scrolls
    };
    // With speech listening the stream goes a character at a time, without it a run at a time.
    for (bool listening : {true, false}) {
        bench.host.set_keep_speech(listening);
        for (const std::string& text : texts) {
            // Each start: the stream in red from (2,24), the direct route in red from (2,24).
            auto from_start = [](bool stream) {
                move_cursor(2, 24);
                if (stream)
                    print_stream("\x1b[17m");
                else
                    set_text_color(COLOUR_RED);
            };
            std::string whole, direct;
            bench.run([&] {
                from_start(true);
                console_write_stream(text);
                whole = screen_state();
            });
            bench.run([&] {
                from_start(false);
                console_write_direct(text);
                direct = screen_state();
            });
            EXPECT_EQ(direct, whole) << sjis_to_utf8(text) << listening;
            for (std::size_t cut = 1; cut<text.size(); cut += text.size()> 100 ? 97 : 1) {
                std::string pieces;
                bench.run([&] {
                    from_start(true);
                    console_write_stream(std::string_view(text).substr(0, cut));
                    console_write_stream(std::string_view(text).substr(cut));
                    pieces = screen_state();
                });
                EXPECT_EQ(pieces, whole) << sjis_to_utf8(text) << " cut after " << cut << listening;
            }
        }
    }
    // A conversion stops a plain text, and the formatter goes on from it.
    bench.run([] {
        move_cursor(1, 5);
        print_direct("100%% ○%d○"_sj);
    });
    EXPECT_EQ(trimmed(Bench::row(5)), "100% ○○");
}

// A control sequence that lies whole in one write is run from it; it must do just what the same
// bytes do written one at a time, where every sequence is collected byte by byte: the cells, the
// cursor, the stream's colours and what was announced.
TEST_F(ConsoleTest, SequencesWrittenWholeDoWhatTheirBytesDoOneAtATime) {
    const std::string texts[] = {
        "a\x1b[17mred\x1b[7mrev\x1b[mplain\x1b[0K",
        "\x1b[5;10Hat\x1b[2Aup\x1b[3Cright\x1b[1Dleft\x1b[s\x1b[9;1Hx\x1b[uback",
        "\x1b[10;10Habc\x1b[1K\x1b[2K\x1b[J\x1b[2Jhome",
        "\x1b[>5h\x1b[>1l\x1b[?25l\x1b[31;47mansi\x1b[0;1;22m",
        "\x1b[12 qinter\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18mmany",
        // sequences of 31, 32 and 33 bytes: the first two run, the third is too long and dropped
        "\x1b[" + std::string(28, '1') + "mA" + "\x1b[" + std::string(29, '1') + "mB" + "\x1b[" +
            std::string(30, '1') + "mC",
        "\x1b[17\rbroken\x1b[\x82\xa0lead\x1b\x1b[16mtwo escapes\x1b[m",
        "\x1b[16m 5 \x1b[m\r\x1b[0K\x1b[8mhidden\x1b[17mseen",
        "\x1b=%+moved\x1b*\x1b(Jdesignated\x1b[",
        std::string("\x82") + "\x1b[17m\x82\xa0lead cut by a sequence",
    };
    for (bool listening : {true, false}) {
        bench.host.set_keep_speech(listening);
        for (const std::string& text : texts) {
            auto write = [&](bool whole) {
                std::string state;
                bench.run([&] {
                    move_cursor(3, 7);
                    if (whole) {
                        console_write_stream(text);
                    } else {
                        for (char byte : text) console_write_stream(std::string_view(&byte, 1));
                    }
                    const Console& k = console();
                    state = screen_state() + " colour " + std::to_string(k.stream_colour) +
                            (k.stream_reverse ? " reverse" : "") +
                            (k.cursor_visible ? "" : " no cursor") +
                            (k.function_line_visible ? "" : " no keys line");
                });
                // A write ends what it announces, so a byte at a time announces a character at a
                // time: the letters are what must agree.
                state += " announced ";
                for (const std::string& said : Bench::announcements())
                    for (char c : said)
                        if (c != ' ') state += c;
                return state;
            };
            EXPECT_EQ(write(true), write(false)) << sjis_to_utf8(text) << listening;
        }
    }
}

TEST_F(ConsoleTest, MoveOutsideTheScreenIsIgnored) {
    move_cursor(5, 6);
    // A bad coordinate rejects the whole move instead of being clamped, so the valid half is not
    // applied either.
    move_cursor(81, 1);
    move_cursor(0, 1);
    move_cursor(1, 26);
    EXPECT_EQ(cursor_column(), 5);
    EXPECT_EQ(cursor_row(), 6);
}

} // namespace
