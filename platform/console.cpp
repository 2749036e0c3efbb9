#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/sjis.h"

namespace {

Console the_console;

Cell& at(int column, int row) {
    return the_console.cells[row - 1][column - 1];
}

void blank(Cell& cell) {
    cell = Cell{};
}

// Overwriting one half of a two-byte character leaves no half behind: the other half goes blank.
void break_pair(int column, int row) {
    Cell& cell = at(column, row);
    if (cell.part == CELL_LEFT && column < SCREEN_COLUMNS) blank(at(column + 1, row));
    if (cell.part == CELL_RIGHT && column > 1) blank(at(column - 1, row));
}

// After cells were copied or erased by rectangle, a half whose partner is gone becomes blank.
void repair_row(int row) {
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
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

void erase(int from_column, int from_row, int to_column, int to_row) {
    for (int row = from_row; row <= to_row; ++row) {
        int first = row == from_row ? from_column : 1;
        int last = row == to_row ? to_column : SCREEN_COLUMNS;
        for (int column = first; column <= last; ++column) blank(at(column, row));
        repair_row(row);
    }
}

void scroll_up() {
    Console& k = the_console;
    std::memmove(&k.cells[0], &k.cells[1], sizeof(k.cells[0]) * (SCREEN_ROWS - 1));
    for (Cell& cell : k.cells[SCREEN_ROWS - 1]) blank(cell);
}

void line_feed() {
    Console& k = the_console;
    k.wrap_pending = false;
    if (k.row < SCREEN_ROWS)
        ++k.row;
    else
        scroll_up();
}

void put_char(std::uint16_t code, bool wide, int colour, bool reverse) {
    Console& k = the_console;
    if (k.wrap_pending) {
        k.wrap_pending = false;
        k.column = 1;
        scroll_up();
    }
    if (wide && k.column == SCREEN_COLUMNS) {
        // A full-width character is never split across rows.
        k.column = 1;
        line_feed();
    }
    Cell cell;
    cell.code = code;
    cell.colour = static_cast<std::uint8_t>(colour);
    cell.reverse = reverse;
    break_pair(k.column, k.row);
    if (wide) {
        break_pair(k.column + 1, k.row);
        cell.part = CELL_LEFT;
        at(k.column, k.row) = cell;
        cell.part = CELL_RIGHT;
        at(k.column + 1, k.row) = cell;
    } else {
        cell.part = CELL_SINGLE;
        at(k.column, k.row) = cell;
    }
    k.column += wide ? 2 : 1;
    if (k.column > SCREEN_COLUMNS) {
        if (k.row < SCREEN_ROWS) {
            k.column = 1;
            ++k.row;
        } else {
            k.column = SCREEN_COLUMNS;
            k.wrap_pending = true;
        }
    }
}

// --- Announcements -------------------------------------------------------------------------

bool invisible() {
    return the_console.stream_colour == COLOUR_BLACK && !the_console.stream_reverse;
}

void note_invisible(std::uint16_t code, bool wide) {
    Console& k = the_console;
    if (k.announcing.empty()) {
        k.announce_column = k.wrap_pending ? 1 : k.column;
        k.announce_row = k.row;
    }
    if (wide) k.announcing += static_cast<char>(code >> 8);
    k.announcing += static_cast<char>(code & 0xFF);
}

void flush_announcement() {
    Console& k = the_console;
    if (k.announcing.empty()) return;
    std::size_t first = k.announcing.find_first_not_of(' ');
    std::size_t last = k.announcing.find_last_not_of(' ');
    if (first != std::string::npos)
        k.announcements.push_back({logical_now_ms(), k.announcing.substr(first, last - first + 1),
                                   k.announce_column, k.announce_row});
    k.announcing.clear();
}

void stream_char(std::uint16_t code, bool wide) {
    Console& k = the_console;
    if (invisible()) {
        // The text is written where the cursor is, wrapped like any text; only its reading is kept.
        if (k.wrap_pending || (wide && k.column == SCREEN_COLUMNS)) flush_announcement();
        note_invisible(code, wide);
    }
    put_char(code, wide, k.stream_colour, k.stream_reverse);
}

// --- The escape interpreter ---------------------------------------------------------------

constexpr std::size_t SEQUENCE_LIMIT = 32;

// PC colours of "ESC [16m".."ESC [23m", in the machine's own order.
constexpr std::uint8_t PC_COLOURS[8] = {COLOUR_BLACK, COLOUR_RED,    COLOUR_BLUE, COLOUR_MAGENTA,
                                        COLOUR_GREEN, COLOUR_YELLOW, COLOUR_CYAN, COLOUR_WHITE};
// Colours of "ESC [30m".."ESC [37m" and "ESC [40m".."ESC [47m", in the ANSI order.
constexpr std::uint8_t ANSI_COLOURS[8] = {COLOUR_BLACK, COLOUR_RED,     COLOUR_GREEN, COLOUR_YELLOW,
                                          COLOUR_BLUE,  COLOUR_MAGENTA, COLOUR_CYAN,  COLOUR_WHITE};

void clamp_cursor() {
    Console& k = the_console;
    k.wrap_pending = false;
    k.column = std::clamp(k.column, 1, SCREEN_COLUMNS);
    k.row = std::clamp(k.row, 1, SCREEN_ROWS);
}

void set_attributes(const int* params, int count) {
    Console& k = the_console;
    for (int i = 0; i < count; ++i) {
        int p = params[i];
        if (p == 0) {
            k.stream_colour = COLOUR_WHITE;
            k.stream_reverse = false;
        } else if (p == 7) {
            k.stream_reverse = true;
        } else if (p == 8) {
            k.stream_colour = COLOUR_BLACK; // secret: invisible text
        } else if (p >= 16 && p <= 23) {
            k.stream_colour = PC_COLOURS[p - 16];
        } else if (p >= 30 && p <= 37) {
            k.stream_colour = ANSI_COLOURS[p - 30];
        } else if (p >= 40 && p <= 47) {
            k.stream_colour = ANSI_COLOURS[p - 40];
            k.stream_reverse = true;
        }
    }
}

void run_csi(const std::string& body) {
    Console& k = the_console;
    char final_byte = body.back();
    char prefix = 0;
    std::size_t i = 0;
    if (!body.empty() && (body[0] == '>' || body[0] == '?' || body[0] == '=' || body[0] == '<'))
        prefix = body[i++];
    int params[16];
    int count = 0;
    params[0] = 0;
    bool any = false;
    for (; i + 1 < body.size(); ++i) {
        char c = body[i];
        if (c >= '0' && c <= '9') {
            params[count] = std::min(params[count] * 10 + (c - '0'), 9999);
            any = true;
        } else if (c == ';') {
            if (count < 15) params[++count] = 0;
        } else {
            return; // intermediates: nothing this console knows
        }
    }
    if (any || count > 0) ++count;
    int n = count > 0 && params[0] > 0 ? params[0] : 1;
    int first = count > 0 ? params[0] : 0;

    if (prefix == '>') {
        bool set = final_byte == 'h';
        if (final_byte != 'h' && final_byte != 'l') return;
        for (int j = 0; j < count; ++j) {
            if (params[j] == 1) k.function_line_visible = !set;
            if (params[j] == 5) k.cursor_visible = !set;
        }
        return;
    }
    if (prefix) return;

    switch (final_byte) {
    case 'm': // attributes
        if (count == 0) {
            int zero = 0;
            set_attributes(&zero, 1);
        } else {
            set_attributes(params, count);
        }
        break;
    case 'K': // erase in the row: to its end, from its start, whole
        if (first == 0)
            erase(k.column, k.row, SCREEN_COLUMNS, k.row);
        else if (first == 1)
            erase(1, k.row, k.column, k.row);
        else if (first == 2)
            erase(1, k.row, SCREEN_COLUMNS, k.row);
        break;
    case 'J': // erase in the screen: to its end, from its start, whole (and home)
        if (first == 0) {
            erase(k.column, k.row, SCREEN_COLUMNS, SCREEN_ROWS);
        } else if (first == 1) {
            erase(1, 1, k.column, k.row);
        } else if (first == 2) {
            erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
            k.column = k.row = 1;
        }
        break;
    case 'A': k.row -= n; break;    // up
    case 'B': k.row += n; break;    // down
    case 'C': k.column += n; break; // right
    case 'D': k.column -= n; break; // left
    case 'H':                       // position: row;column
    case 'f':
        k.row = count > 0 && params[0] > 0 ? params[0] : 1;
        k.column = count > 1 && params[1] > 0 ? params[1] : 1;
        break;
    case 's': // save the cursor
        k.saved_column = k.column;
        k.saved_row = k.row;
        break;
    case 'u': // restore the cursor
        k.column = k.saved_column;
        k.row = k.saved_row;
        break;
    default: break; // well formed but unknown: consumed without effect
    }
    if (final_byte != 'm') clamp_cursor();
}

// Returns true when the pending sequence is complete (and has been run or dropped).
bool feed_sequence(unsigned char byte) {
    Console& k = the_console;
    std::string& seq = k.pending_sequence;
    seq += static_cast<char>(byte);
    if (seq.size() == 2) {
        if (byte == '[' || byte == '=' || byte == '(' || byte == ')') return false;
        if (byte == '*') { // clear the screen and home
            erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
            k.column = k.row = 1;
            k.wrap_pending = false;
        }
        return true;
    }
    char kind = seq[1];
    if (kind == '=') { // ESC = row column, each + 0x20
        if (seq.size() < 4) return false;
        k.row = static_cast<unsigned char>(seq[2]) - 0x1F;
        k.column = static_cast<unsigned char>(seq[3]) - 0x1F;
        clamp_cursor();
        return true;
    }
    if (kind == '(' || kind == ')') return true;
    // CSI: parameters and intermediates, then a final byte.
    if (byte >= 0x40 && byte <= 0x7E) {
        run_csi(seq.substr(2));
        return true;
    }
    return seq.size() >= SEQUENCE_LIMIT;
}

void stream_control(unsigned char byte) {
    Console& k = the_console;
    switch (byte) {
    case 0x08: // back one column
        k.wrap_pending = false;
        if (k.column > 1) --k.column;
        break;
    case 0x09: // tab: to the next multiple of eight
        k.wrap_pending = false;
        k.column = std::min(SCREEN_COLUMNS, (k.column - 1) / 8 * 8 + 9);
        break;
    case 0x0A: // the DOS stream writes a line feed as CR LF
        k.column = 1;
        line_feed();
        break;
    case 0x0B: // cursor up
        k.wrap_pending = false;
        if (k.row > 1) --k.row;
        break;
    case 0x0C: // cursor right
        k.wrap_pending = false;
        if (k.column < SCREEN_COLUMNS) ++k.column;
        break;
    case 0x0D:
        k.wrap_pending = false;
        k.column = 1;
        break;
    case 0x1A: // clear the screen
        erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
        k.column = k.row = 1;
        k.wrap_pending = false;
        break;
    case 0x1E: // home
        k.column = k.row = 1;
        k.wrap_pending = false;
        break;
    default: break; // bell and the rest: nothing on screen
    }
}

void stream_byte(unsigned char byte) {
    Console& k = the_console;
    if (!k.pending_sequence.empty()) {
        if (byte >= 0x20 && byte <= 0x7E) {
            if (feed_sequence(byte)) k.pending_sequence.clear();
            return;
        }
        k.pending_sequence.clear(); // broken off: dropped, and the byte taken as itself
    }
    if (k.stream_lead >= 0) {
        int lead = k.stream_lead;
        k.stream_lead = -1;
        if (sjis_is_trail(byte)) {
            stream_char(static_cast<std::uint16_t>(lead << 8 | byte), true);
            return;
        }
        stream_char(static_cast<std::uint16_t>(lead), false); // a lead without its trail
    }
    if (byte == 0x1B) {
        flush_announcement();
        k.pending_sequence.assign(1, static_cast<char>(0x1b));
    } else if (byte < 0x20) {
        // Only the codes below 0x20 steer the console. DEL takes a cell like a character, so
        // that a name holding it (a function key typed into it) is as wide on screen as in bytes.
        flush_announcement();
        stream_control(byte);
    } else if (sjis_is_lead(byte)) {
        k.stream_lead = byte;
    } else {
        stream_char(byte, false);
    }
}

} // namespace

Console& console() {
    return the_console;
}

const Cell& cell_at(int column, int row) {
    return at(column, row);
}

void clear_window() {
    erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    the_console.column = the_console.row = 1;
    the_console.wrap_pending = false;
}

void move_cursor(int column, int row) {
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > SCREEN_ROWS) return;
    the_console.column = column;
    the_console.row = row;
    the_console.wrap_pending = false;
}

int cursor_column() {
    return the_console.column;
}
int cursor_row() {
    return the_console.row;
}

void set_text_color(int colour) {
    if (colour >= 0 && colour <= 7) the_console.direct_colour = colour;
}

void console_write_direct(std::string_view bytes) {
    Console& k = the_console;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            k.wrap_pending = false;
            k.column = 1;
        } else if (byte == '\n') {
            line_feed();
        } else if (sjis_is_lead(byte) && i + 1 < bytes.size() &&
                   sjis_is_trail(static_cast<unsigned char>(bytes[i + 1]))) {
            auto trail = static_cast<unsigned char>(bytes[++i]);
            put_char(static_cast<std::uint16_t>(byte << 8 | trail), true, k.direct_colour, false);
        } else {
            // Control bytes and stray lead bytes take a cell of their own; the hosts show them
            // as visible glyphs, never as what they would do to a terminal.
            put_char(byte, false, k.direct_colour, false);
        }
    }
}

void console_write_stream(std::string_view bytes) {
    for (char byte : bytes) stream_byte(static_cast<unsigned char>(byte));
    flush_announcement();
}

void save_screen_block(int left, int top, int right, int bottom, ScreenBlock& buffer) {
    left = std::clamp(left, 1, SCREEN_COLUMNS);
    right = std::clamp(right, left, SCREEN_COLUMNS);
    top = std::clamp(top, 1, SCREEN_ROWS);
    bottom = std::clamp(bottom, top, SCREEN_ROWS);
    buffer = {left, top, right, bottom, {}};
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) buffer.cells.push_back(at(column, row));
}

void restore_screen_block(int left, int top, int right, int bottom, const ScreenBlock& buffer) {
    if (buffer.cells.empty()) return;
    int width = buffer.right - buffer.left + 1;
    for (int row = top; row <= bottom && row <= SCREEN_ROWS; ++row) {
        int source_row = row - top;
        if (row < 1 || source_row > buffer.bottom - buffer.top) continue;
        for (int column = left; column <= right && column <= SCREEN_COLUMNS; ++column) {
            int source_column = column - left;
            if (column < 1 || source_column >= width) continue;
            at(column, row) =
                buffer.cells[static_cast<std::size_t>(source_row * width + source_column)];
        }
        repair_row(row);
    }
}

char32_t cell_glyph(const Cell& cell) {
    if (cell.part == CELL_SINGLE) {
        if (cell.code < 0x20) return 0x2400 + cell.code; // control pictures
        if (cell.code == 0x7F) return 0x2421;
    }
    return sjis_to_unicode(cell.code);
}

std::string screen_row_text(int row) {
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = at(column, row);
        if (cell.part == CELL_LEFT) {
            text += utf8_encode(cell_glyph(cell));
            ++column; // the right half is part of the same character
        } else if (cell.part == CELL_RIGHT) {
            text += ' ';
        } else {
            text += utf8_encode(cell_glyph(cell));
        }
    }
    return text;
}

std::string screen_row_colours(int row) {
    static constexpr char LETTERS[] = "KBGCRMYW";
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = at(column, row);
        char letter = LETTERS[cell.colour & 7];
        text += cell.reverse ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    return text;
}
