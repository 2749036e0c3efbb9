// The PC's text screen: 80x25 cells of Shift-JIS, eight colours, one cursor, two routes in.
//
// `print_stream` goes through the console device, which interprets escape sequences and
// control codes; `print_direct` writes straight into the cells in the direct colour. Both move
// the one cursor. Positions are (column, row), 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.h"

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

// Colour numbers of `set_text_color`.
enum Colour : std::uint8_t {
    COLOUR_BLACK = 0,
    COLOUR_BLUE = 1,
    COLOUR_GREEN = 2,
    COLOUR_CYAN = 3,
    COLOUR_RED = 4,
    COLOUR_MAGENTA = 5,
    COLOUR_YELLOW = 6,
    COLOUR_WHITE = 7,
};

// What part of a character a cell holds.
enum CellPart : std::uint8_t {
    CELL_SINGLE = 0, // a one-byte character
    CELL_LEFT = 1,   // the first column of a two-byte character
    CELL_RIGHT = 2,  // the second column of a two-byte character
};

struct Cell {
    // The character: one byte, or lead << 8 | trail for a two-byte one (both halves hold it).
    std::uint16_t code = ' ';
    CellPart part = CELL_SINGLE;
    std::uint8_t colour = COLOUR_WHITE;
    bool reverse = false;
    bool operator==(const Cell&) const = default;
};

// Text written through the stream in the invisible attribute: the PC's way of sending a
// reading of what happens on screen without leaving it there.
struct Announcement {
    std::int64_t time_ms;
    std::string text; // Shift-JIS, blanks at either end trimmed
    int column, row;  // where its first character was written
};

// A rectangle of cells taken out by `save_screen_block`.
struct ScreenBlock {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<Cell> cells;
};

void clear_window();
// A position outside 1..80 x 1..25 is ignored.
inline void move_cursor(int column, int row);
inline int cursor_column();
inline int cursor_row();
// The direct colour, 0..7.
inline void set_text_color(int colour);

// The raw routes: bytes as they are.
void console_write_direct(std::string_view bytes);
void console_write_stream(std::string_view bytes);

// The length of a text without a conversion in it, which goes out as it is; -1 for one with.
inline std::ptrdiff_t plain_text_length(const char* text) {
    const char* end = text;
    while (*end && *end != '%') ++end;
    return *end ? -1 : end - text;
}

// The direct route for a text printed as it is: written up to its end or its first %, where
// it returns (the formatter writes the rest).
const char* console_write_direct_plain(const char* text);

template <typename... Args>
void print_direct(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        const char* rest = console_write_direct_plain(format);
        if (*rest) console_write_direct(FormattedText(rest, {}).text());
    } else {
        console_write_direct(FormattedText(format, {FormatArg(args)...}).text());
    }
}
template <typename... Args>
void print_stream(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        const std::ptrdiff_t length = plain_text_length(format);
        if (length >= 0) return console_write_stream({format, static_cast<std::size_t>(length)});
    }
    console_write_stream(FormattedText(format, {FormatArg(args)...}).text());
}

// Inclusive rectangles, 1-based.
void save_screen_block(int left, int top, int right, int bottom, ScreenBlock& buffer);
void restore_screen_block(int left, int top, int right, int bottom, const ScreenBlock& buffer);

struct Console {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    int column = 1, row = 1;
    // Text that ends in column 80 of row 25 leaves the cursor there with a wrap pending, so
    // that a page filling the whole screen stands still; the next character scrolls.
    bool wrap_pending = false;
    int direct_colour = COLOUR_WHITE;
    int stream_colour = COLOUR_WHITE;
    bool stream_reverse = false;
    bool cursor_visible = true;
    bool function_line_visible = true;
    int saved_column = 1, saved_row = 1; // ESC [s / ESC [u

    // The escape interpreter keeps its place between calls: a sequence split across two
    // writes is still one sequence.
    std::string pending_sequence;
    // A lead byte waiting for its trail byte, per route.
    int stream_lead = -1;

    // Every announcement since the PC was reset (or since a host last took them), on a host
    // that keeps records; each is handed to the host as it is made in any case.
    std::vector<Announcement> announcements;
    std::string announcing; // invisible text being collected
    int announce_column = 0, announce_row = 0;
};
// The one console of the PC.
extern Console the_console;
inline Console& console() {
    return the_console;
}

inline void move_cursor(int column, int row) {
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > SCREEN_ROWS) return;
    the_console.column = column;
    the_console.row = row;
    the_console.wrap_pending = false;
}
inline int cursor_column() {
    return the_console.column;
}
inline int cursor_row() {
    return the_console.row;
}
inline void set_text_color(int colour) {
    if (colour >= 0 && colour <= 7) the_console.direct_colour = colour;
}

const Cell& cell_at(int column, int row);
// The Unicode glyph a cell shows (control bytes as control pictures).
char32_t cell_glyph(const Cell& cell);
