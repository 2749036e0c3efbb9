// The stream route into the console: control codes, escape sequences and invisible text.
//
// Bytes come one at a time; a sequence or a two-byte character split across two writes is still
// one. Text in the invisible attribute is written like any text, and its reading is kept as an
// announcement.
#include <algorithm>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_cells.h"
#include "platform/host.h"
#include "platform/sjis.h"
#include "platform/speech.h"

namespace {

// --- Announcements -------------------------------------------------------------------------

bool invisible() {
    const Console& k = console();
    return k.stream_colour == COLOUR_BLACK && !k.stream_reverse;
}

void note_invisible(std::uint16_t code, bool wide) {
    Console& k = console();
    if (k.announcing.empty()) {
        k.announce_column = k.wrap_pending ? 1 : k.column;
        k.announce_row = k.row;
    }
    if (wide) k.announcing += static_cast<char>(code >> 8);
    k.announcing += static_cast<char>(code & 0xFF);
}

// Out of line: a stream write ends every announcement, and there is seldom one.
[[gnu::noinline]] void announce_collected() {
    Console& k = console();
    std::size_t first = k.announcing.find_first_not_of(' ');
    std::size_t last = k.announcing.find_last_not_of(' ');
    if (first != std::string::npos) {
        Announcement news{logical_now_ms(), k.announcing.substr(first, last - first + 1),
                          k.announce_column, k.announce_row};
        host().announced(news);
        if (host().keeps_records()) k.announcements.push_back(std::move(news));
    }
    k.announcing.clear();
}

inline void flush_announcement() {
    if (!console().announcing.empty()) announce_collected();
}

// The cursor as one number, a pending wrap apart from the cell it stands on.
int cursor_spot() {
    const Console& k = console();
    return (k.row * 100 + k.column) * 2 + (k.wrap_pending ? 1 : 0);
}

void stream_char(std::uint16_t code, bool wide) {
    Console& k = console();
    const bool hidden = invisible();
    if (hidden) {
        // The text is written where the cursor is, wrapped like any text; only its reading is kept.
        if (k.wrap_pending || (wide && k.column == SCREEN_COLUMNS)) flush_announcement();
        note_invisible(code, wide);
    }
    if (!speech_hearing) {
        console_put_char(code, wide, k.stream_colour, k.stream_reverse);
        return;
    }
    int from = cursor_spot();
    console_put_char(code, wide, k.stream_colour, k.stream_reverse);
    speech_hear_char(code, wide, from, cursor_spot(), hidden);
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
    Console& k = console();
    k.wrap_pending = false;
    k.column = std::clamp(k.column, 1, SCREEN_COLUMNS);
    k.row = std::clamp(k.row, 1, SCREEN_ROWS);
}

void set_attributes(const int* params, int count) {
    Console& k = console();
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

void run_csi(std::string_view body) {
    Console& k = console();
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
            console_erase(k.column, k.row, SCREEN_COLUMNS, k.row);
        else if (first == 1)
            console_erase(1, k.row, k.column, k.row);
        else if (first == 2)
            console_erase(1, k.row, SCREEN_COLUMNS, k.row);
        break;
    case 'J': // erase in the screen: to its end, from its start, whole (and home)
        if (first == 0) {
            console_erase(k.column, k.row, SCREEN_COLUMNS, SCREEN_ROWS);
        } else if (first == 1) {
            console_erase(1, 1, k.column, k.row);
        } else if (first == 2) {
            console_erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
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
    Console& k = console();
    std::string& seq = k.pending_sequence;
    seq += static_cast<char>(byte);
    if (seq.size() == 2) {
        if (byte == '[' || byte == '=' || byte == '(' || byte == ')') return false;
        if (byte == '*') { // clear the screen and home
            console_erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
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
        run_csi(std::string_view(seq).substr(2));
        return true;
    }
    return seq.size() >= SEQUENCE_LIMIT;
}

void stream_control(unsigned char byte) {
    Console& k = console();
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
        console_line_feed();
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
        console_erase(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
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
    Console& k = console();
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

// A control sequence that lies whole in the text being written ("ESC [", parameters, a final
// byte): run from the text itself, as feeding it a byte at a time would run it. Returns where
// the text goes on, or null for anything else (another kind of sequence, one broken off, cut
// by the end of the text or too long), which the byte route takes.
const unsigned char* run_whole_csi(const unsigned char* next, const unsigned char* end) {
    if (end - next < 3 || next[1] != '[') return nullptr;
    for (const unsigned char* at = next + 2; at < end; ++at) {
        const unsigned char byte = *at;
        if (byte < 0x20 || byte > 0x7E) return nullptr;
        const auto size = static_cast<std::size_t>(at - next + 1);
        if (byte >= 0x40) {
            flush_announcement();
            run_csi(std::string_view(reinterpret_cast<const char*>(next + 2), size - 2));
            return at + 1;
        }
        if (size >= SEQUENCE_LIMIT) return nullptr;
    }
    return nullptr;
}

} // namespace

void console_write_stream(std::string_view bytes) {
    Console& k = console();
    const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = next + bytes.size();
    while (next < end) {
        // Visible text nobody listens to goes into the cells a run at a time, as the direct
        // route's does; the rest a byte at a time.
        if (*next >= 0x20 && k.pending_sequence.empty() && k.stream_lead < 0 && !invisible() &&
            !speech_hearing) {
            next = console_write_characters(next, end, k.stream_colour, k.stream_reverse, true);
            if (next == end) break;
        }
        if (*next == 0x1B && k.pending_sequence.empty() && k.stream_lead < 0) {
            if (const unsigned char* after = run_whole_csi(next, end)) {
                next = after;
                continue;
            }
        }
        stream_byte(*next++);
    }
    flush_announcement();
}
