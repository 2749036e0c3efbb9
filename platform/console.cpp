// The console's cells and cursor, the direct route, and the saved blocks; the stream route, with
// its escape interpreter, is in console_stream.cpp.
#include "platform/console.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/console_cells.h"
#include "platform/sjis.h"

Console the_console;

namespace {

constexpr Cell BLANK{};
// A row of blanks, copied over the cells an erase clears.
constexpr struct BlankRow { Cell cells[SCREEN_COLUMNS]; } BLANK_ROW{};

void blank_cells(Cell* first, int count) {
    std::memcpy(first, BLANK_ROW.cells, sizeof(Cell) * static_cast<std::size_t>(count));
}

// Takes 1-based positions and checks nothing: callers must keep to columns 1..80 and rows 1..25.
Cell& at(int column, int row) {
    return the_console.cells[row - 1][column - 1];
}

void blank(Cell& cell) {
    cell = BLANK;
}

// Overwriting one half of a two-byte character leaves no half behind: the other half goes blank.
void break_pair(int column, int row) {
    Cell& cell = at(column, row);
    if (cell.part == CELL_SINGLE) return;
    if (cell.part == CELL_LEFT && column < SCREEN_COLUMNS) blank(at(column + 1, row));
    if (cell.part == CELL_RIGHT && column > 1) blank(at(column - 1, row));
}

// Every two-byte character on the screen stands whole, a left half followed by its right half:
// each operation keeps it so. After the cells first..last of a row were replaced, only halves
// inside the span, or just beside it, can have lost their partners; those become blank. The
// scan starts at the character that holds column first - 1 and ends past column last + 1, as
// a scan of the whole row would go there.
void repair_span(int row, int first, int last) {
    int column = std::max(1, first - 1);
    if (column > 1 && column < first && at(column, row).part == CELL_RIGHT) --column;
    const int end = std::min(SCREEN_COLUMNS, last + 1);
    for (; column <= end; ++column) {
        Cell& cell = at(column, row);
        if (cell.part == CELL_LEFT) {
            bool whole = column < SCREEN_COLUMNS && at(column + 1, row).part == CELL_RIGHT &&
                         at(column + 1, row).code == cell.code;
            if (!whole)
                blank(cell);
            else
                ++column;
        } else if (cell.part == CELL_RIGHT) {
            blank(cell);
        }
    }
}

// After the cells first..last of a row were blanked, a half beside them has lost its partner
// when that partner was inside.
void repair_blanked_span(int row, int first, int last) {
    if (first > 1 && at(first - 1, row).part == CELL_LEFT) blank(at(first - 1, row));
    if (last < SCREEN_COLUMNS && at(last + 1, row).part == CELL_RIGHT) blank(at(last + 1, row));
}

void scroll_up() {
    Console& k = the_console;
    std::memmove(&k.cells[0], &k.cells[1], sizeof(k.cells[0]) * (SCREEN_ROWS - 1));
    blank_cells(k.cells[SCREEN_ROWS - 1], SCREEN_COLUMNS);
}

// The cursor as a writer of characters holds it: in locals while a text goes in (a store into
// a cell could be a store into the console's own cursor, as far as the compiler knows), with
// the cell under it at hand.
struct Pen {
    int column, row;
    bool wrap_pending;
    Cell* here;
};

inline Pen take_pen() {
    const Console& k = the_console;
    return {k.column, k.row, k.wrap_pending, &at(k.column, k.row)};
}

inline void give_back_pen(const Pen& pen) {
    Console& k = the_console;
    k.column = pen.column;
    k.row = pen.row;
    k.wrap_pending = pen.wrap_pending;
}

// A cell as the bytes it is stored as (code, part, colour, reverse, a zero pad), so that one
// goes in by two stores rather than one for each field.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(Cell) == 6 && offsetof(Cell, code) == 0 && offsetof(Cell, part) == 2 &&
              offsetof(Cell, colour) == 3 && offsetof(Cell, reverse) == 4);
using CellBits = std::uint64_t;
constexpr CellBits cell_bits(std::uint16_t code, CellPart part, CellBits look) {
    return code | CellBits{part} << 16 | look;
}
// The colour and reverse of a cell, in their places.
constexpr CellBits look_bits(int colour, bool reverse) {
    return CellBits{static_cast<std::uint8_t>(colour)} << 24 | CellBits{reverse} << 32;
}
[[gnu::always_inline]] inline void store_cell(Cell* at, CellBits bits) {
    const auto low = static_cast<std::uint32_t>(bits);
    const auto high = static_cast<std::uint16_t>(bits >> 32);
    auto* bytes = reinterpret_cast<unsigned char*>(at);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + sizeof low, &high, sizeof high);
}

// One character at the pen, every rule of a cell in one place: in the usual case a store or two
// and the pen moved on. `look` brings the colour and reverse (look_bits). Always inlined, so that
// the pen of a text's loop stays in registers, never in memory that a cell's store could reach.
[[gnu::always_inline]] inline void put_at_pen(Pen& pen, std::uint16_t code, CellBits look,
                                              bool wide) {
    if (pen.wrap_pending) {
        // The last character went into column 80 of row 25: the screen moves up for this one.
        pen.wrap_pending = false;
        pen.column = 1;
        scroll_up();
        pen.here = &at(pen.column, pen.row);
    }
    if (wide && pen.column == SCREEN_COLUMNS) {
        // A full-width character is never split across rows.
        pen.column = 1;
        if (pen.row < SCREEN_ROWS)
            ++pen.row;
        else
            scroll_up();
        pen.here = &at(pen.column, pen.row);
    }
    Cell* here = pen.here;
    if (wide) {
        // The halves overwritten here take nothing with them but a character that stood
        // across either edge.
        if (here[0].part == CELL_RIGHT && pen.column > 1) here[-1] = BLANK;
        if (here[1].part == CELL_LEFT && pen.column + 1 < SCREEN_COLUMNS) here[2] = BLANK;
        store_cell(&here[0], cell_bits(code, CELL_LEFT, look));
        store_cell(&here[1], cell_bits(code, CELL_RIGHT, look));
        pen.column += 2;
        pen.here += 2;
    } else {
        if (here->part != CELL_SINGLE) break_pair(pen.column, pen.row);
        store_cell(&here[0], cell_bits(code, CELL_SINGLE, look));
        pen.column += 1;
        pen.here += 1;
    }
    if (pen.column > SCREEN_COLUMNS) {
        // Past column 80: the next row, or at the bottom a wrap that waits for the next
        // character, so that a text ending in the last cell leaves the screen still.
        if (pen.row < SCREEN_ROWS) {
            pen.column = 1;
            ++pen.row;
        } else {
            pen.column = SCREEN_COLUMNS;
            pen.wrap_pending = true;
        }
        pen.here = &at(pen.column, pen.row);
    }
}

inline void put_char(std::uint16_t code, bool wide, int colour, bool reverse) {
    Pen pen = take_pen();
    put_at_pen(pen, code, look_bits(colour, reverse), wide);
    give_back_pen(pen);
}

// A byte below the blank written direct: RETURN and LINE FEED move the cursor; any other takes a
// cell of its own, which the hosts show as a visible glyph, never as what it would do to a
// terminal.
void write_direct_control(unsigned char byte) {
    Console& k = the_console;
    if (byte == '\r') {
        k.wrap_pending = false;
        k.column = 1;
    } else if (byte == '\n') {
        console_line_feed();
    } else {
        put_char(byte, false, k.direct_colour, false);
    }
}

} // namespace

void console_erase(int from_column, int from_row, int to_column, int to_row) {
    for (int row = from_row; row <= to_row; ++row) {
        int first = row == from_row ? from_column : 1;
        int last = row == to_row ? to_column : SCREEN_COLUMNS;
        if (first > last) continue;
        blank_cells(&at(first, row), last - first + 1);
        repair_blanked_span(row, first, last);
    }
}

// The column is kept, so a caller that wants the start of the row sets it itself.
void console_line_feed() {
    Console& k = the_console;
    k.wrap_pending = false;
    if (k.row < SCREEN_ROWS)
        ++k.row;
    else
        scroll_up();
}

void console_put_char(std::uint16_t code, bool wide, int colour, bool reverse) {
    put_char(code, wide, colour, reverse);
}

const Cell& cell_at(int column, int row) {
    return at(column, row);
}

void clear_window() {
    console_erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    the_console.column = the_console.row = 1;
    the_console.wrap_pending = false;
}

namespace {

// What a byte can be in a text, one look-up for the character loop's tests.
enum ByteKind : std::uint8_t {
    BYTE_CONTROL = 1, // below the blank: ends a run of characters
    BYTE_PERCENT = 2, // a conversion, in a text printed as it is
    BYTE_LEAD = 4,    // sjis_is_lead
    BYTE_TRAIL = 8,   // sjis_is_trail
};
constexpr struct ByteKinds {
    std::uint8_t of[256] = {};
    constexpr ByteKinds() {
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            of[b] = static_cast<std::uint8_t>(
                (byte < 0x20 ? BYTE_CONTROL : 0) | (byte == '%' ? BYTE_PERCENT : 0) |
                (sjis_is_lead(byte) ? BYTE_LEAD : 0) | (sjis_is_trail(byte) ? BYTE_TRAIL : 0));
        }
    }
} BYTE_KINDS;

// The characters of a text into the cells (console_write_characters); TO_NUL: up to its NUL or
// its first %, without an end.
template <bool TO_NUL>
const unsigned char* write_characters(const unsigned char* next, const unsigned char* end,
                                      int colour, bool reverse, bool keep_last_lead) {
    Pen pen = take_pen();
    const CellBits look = look_bits(colour, reverse);
    // The byte after `next`, or 0 past the end (0 is no trail byte).
    auto after = [&](const unsigned char* at) -> unsigned char {
        if constexpr (TO_NUL)
            return at[1];
        else
            return at + 1 < end ? at[1] : 0;
    };
    for (;;) {
        if constexpr (!TO_NUL) {
            if (next == end) break;
        }
        const unsigned char byte = *next;
        const std::uint8_t kind = BYTE_KINDS.of[byte];
        // A conversion in a text printed as it is (%) stops it too: the formatter writes on.
        if (kind & (TO_NUL ? BYTE_CONTROL | BYTE_PERCENT : BYTE_CONTROL)) break;
        const bool lead = kind & BYTE_LEAD;
        if (lead && !TO_NUL && next + 1 == end && keep_last_lead) break;
        // A lead byte without its trail takes a cell of its own.
        const unsigned char trail = lead ? after(next) : 0;
        const bool wide = lead && (BYTE_KINDS.of[trail] & BYTE_TRAIL);
        const std::uint16_t code = wide ? static_cast<std::uint16_t>(byte << 8 | trail) : byte;
        next += wide ? 2 : 1;
        put_at_pen(pen, code, look, wide);
    }
    give_back_pen(pen);
    return next;
}

} // namespace

const unsigned char* console_write_characters(const unsigned char* next, const unsigned char* end,
                                              int colour, bool reverse, bool keep_last_lead) {
    return write_characters<false>(next, end, colour, reverse, keep_last_lead);
}

const char* console_write_direct_plain(const char* text) {
    Console& k = the_console;
    const auto* next = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        next = write_characters<true>(next, nullptr, k.direct_colour, false, false);
        const unsigned char byte = *next;
        if (byte == 0 || byte == '%') return reinterpret_cast<const char*>(next);
        ++next;
        write_direct_control(byte);
    }
}

void console_write_direct(std::string_view bytes) {
    Console& k = the_console;
    const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = next + bytes.size();
    while (next < end) {
        const unsigned char byte = *next;
        if (byte >= 0x20) {
            next = write_characters<false>(next, end, k.direct_colour, false, false);
            continue;
        }
        ++next;
        write_direct_control(byte);
    }
}

void save_screen_block(int left, int top, int right, int bottom, ScreenBlock& buffer) {
    left = std::clamp(left, 1, SCREEN_COLUMNS);
    right = std::clamp(right, left, SCREEN_COLUMNS);
    top = std::clamp(top, 1, SCREEN_ROWS);
    bottom = std::clamp(bottom, top, SCREEN_ROWS);
    buffer.left = left;
    buffer.top = top;
    buffer.right = right;
    buffer.bottom = bottom;
    buffer.cells.clear();
    buffer.cells.reserve(static_cast<std::size_t>((right - left + 1) * (bottom - top + 1)));
    for (int row = top; row <= bottom; ++row)
        buffer.cells.insert(buffer.cells.end(), &at(left, row), &at(right, row) + 1);
}

void restore_screen_block(int left, int top, int right, int bottom, const ScreenBlock& buffer) {
    if (buffer.cells.empty()) return;
    int width = buffer.right - buffer.left + 1;
    // The columns of the rectangle that are on the screen and in the block.
    const int first = std::max(left, 1);
    const int last = std::min({right, SCREEN_COLUMNS, left + width - 1});
    for (int row = std::max(top, 1); row <= bottom && row <= SCREEN_ROWS; ++row) {
        int source_row = row - top;
        if (source_row > buffer.bottom - buffer.top) continue;
        if (first > last) continue;
        const Cell* source =
            &buffer.cells[static_cast<std::size_t>(source_row * width + (first - left))];
        std::memcpy(&at(first, row), source,
                    sizeof(Cell) * static_cast<std::size_t>(last - first + 1));
        repair_span(row, first, last);
    }
}

char32_t cell_glyph(const Cell& cell) {
    if (cell.part == CELL_SINGLE) {
        // Code 0x07 shows as U+2407; DEL lies outside that run and has its own picture.
        if (cell.code < 0x20) return 0x2400 + cell.code; // control pictures
        if (cell.code == 0x7F) return 0x2421;
    }
    return sjis_to_unicode(cell.code);
}
