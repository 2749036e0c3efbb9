#include "hosts/terminal/key_decoder.h"

#include <string_view>

#include "hosts/keys/today_keys.h"
#include "hosts/terminal/key_sequences.h"
#include "platform/keyboard.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"

namespace {

// Longer than any key a terminal sends: whatever grows this long is noise and is dropped.
constexpr std::size_t LONGEST_SEQUENCE = 32;
// The longest field of the game, a name, takes 16 bytes: a paste is cut to that.
constexpr std::size_t PASTE_MAX_BYTES = 16;
// Raw bytes of a paste kept for cutting; the rest of a long paste is dropped as it comes.
constexpr std::size_t PASTE_RAW_MAX = 4 * PASTE_MAX_BYTES;
// The terminal's brackets around pasted text.
constexpr char PASTE_START[] = "200~";
constexpr char PASTE_END[] = "\x1b[201~";
constexpr std::size_t PASTE_END_LENGTH = sizeof PASTE_END - 1;

const std::string GETA = {static_cast<char>(SJIS_GETA >> 8), static_cast<char>(SJIS_GETA & 0xFF)};

enum Match { MATCH_PREFIX, MATCH_COMPLETE, MATCH_NONE };

void give_bytes(std::vector<TerminalKey>& keys, std::string bytes, std::int64_t time) {
    TerminalKey key;
    key.bytes = std::move(bytes);
    key.time_ms = time;
    keys.push_back(std::move(key));
}

void give_pc_key(std::vector<TerminalKey>& keys, int pc_key, std::int64_t time) {
    if (pc_key <= 0) return; // a key the PC does not have
    TerminalKey key;
    key.pc_key = pc_key;
    key.time_ms = time;
    keys.push_back(key);
}

bool is_parameter(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool is_final(char c) {
    return c >= 0x40 && c <= 0x7E;
}

// How far `sequence` (starting with ESC) has come.
Match match_sequence(const std::string& sequence) {
    if (sequence.size() == 1) return MATCH_PREFIX;
    char kind = sequence[1];
    if (kind != '[' && kind != 'O') return MATCH_NONE;
    if (sequence.size() == 2) return MATCH_PREFIX;
    if (kind == '[' && sequence[2] == '[') { // the Linux console's F1..F5: ESC [ [ A..E
        if (sequence.size() == 3) return MATCH_PREFIX;
        return sequence[3] >= 'A' && sequence[3] <= 'E' ? MATCH_COMPLETE : MATCH_NONE;
    }
    std::size_t at = 2;
    while (at < sequence.size() && is_parameter(sequence[at])) ++at;
    // rxvt ends its shifted keys in '$', which other sequences use as an intermediate: the
    // answers about modes (CSI ? mode ; state $ y), which no key is like, among them.
    bool answer = kind == '[' && sequence[2] == '?';
    while (at < sequence.size() && is_intermediate(sequence[at]) && (answer || sequence[at] != '$'))
        ++at;
    if (at == sequence.size()) return MATCH_PREFIX;
    char last = sequence[at];
    bool final = is_final(last) || (kind == '[' && last == '$' && !answer);
    if (!final) return MATCH_NONE;
    return at + 1 == sequence.size() ? MATCH_COMPLETE : MATCH_NONE;
}

// CSI row ; column R, when it is awaited.
bool take_position_report(KeyDecoder& decoder, std::int64_t time) {
    const std::string& s = decoder.pending;
    if (decoder.report_until_ms < 0 || time > decoder.report_until_ms) return false;
    if (s[1] != '[' || s.back() != 'R') return false;
    std::string body = s.substr(2, s.size() - 3);
    std::size_t semicolon = body.find(';');
    if (semicolon == std::string::npos || semicolon == 0 || semicolon + 1 == body.size() ||
        body.find_first_not_of("0123456789;") != std::string::npos ||
        body.find(';', semicolon + 1) != std::string::npos)
        return false;
    std::vector<int> numbers = sequence_parameters(body);
    if (numbers.empty()) return false;
    int& column =
        decoder.reported_column == 0 ? decoder.reported_column : decoder.second_reported_column;
    column = numbers[1] > 0 ? numbers[1] : -1;
    if (--decoder.reports_awaited <= 0) decoder.report_until_ms = -1;
    return true;
}

// CSI ? mode ; state $ y, whenever it comes.
bool take_mode_report(KeyDecoder& decoder) {
    const std::string& s = decoder.pending;
    if (s.size() < 6 || s.compare(1, 2, "[?") != 0 || s.compare(s.size() - 2, 2, "$y") != 0)
        return false;
    std::string body = s.substr(3, s.size() - 5);
    std::vector<int> numbers = sequence_parameters(body);
    if (numbers.size() != 2 || body.find_first_not_of("0123456789;") != std::string::npos)
        return false;
    if (decoder.mode_reports.size() < MODE_REPORTS_MAX)
        decoder.mode_reports.push_back({numbers[0], numbers[1]});
    return true;
}

// The key the terminal's terminfo entry names by these bytes, or nullptr.
const NamedKey* named_key(const KeyDecoder& decoder, const std::string& bytes) {
    for (const NamedKey& named : decoder.named)
        if (named.bytes == bytes) return &named;
    return nullptr;
}

// How far the pending sequence has come towards one the entry names.
Match match_named(const KeyDecoder& decoder) {
    Match match = MATCH_NONE;
    for (const NamedKey& named : decoder.named) {
        if (named.bytes == decoder.pending) return MATCH_COMPLETE;
        if (named.bytes.starts_with(decoder.pending)) match = MATCH_PREFIX;
    }
    return match;
}

void finish_sequence(KeyDecoder& decoder, std::int64_t time, std::vector<TerminalKey>& keys) {
    const std::string& s = decoder.pending;
    SequenceKey key;
    if (take_position_report(decoder, time) || take_mode_report(decoder)) {
        // the terminal's answer, no key
    } else if (s.substr(1) == std::string("[") + PASTE_START) {
        decoder.pasting = true;
        decoder.paste.clear();
        decoder.paste_matched = 0;
        decoder.last_byte_ms = time;
    } else if (decoder.flavour != FLAVOUR_RXVT && s == "\x1b[24~") {
        // F12, which no key of the PC's sends: the host's own key to the screen.
        TerminalKey host_key;
        host_key.own = TerminalKey::SCREEN_KEY;
        host_key.time_ms = time;
        keys.push_back(host_key);
    } else if (const NamedKey* named = named_key(decoder, s)) {
        key.pc_key = named->pc_key;
    } else if (s[1] == '[') {
        key = csi_sequence_key(decoder.flavour, s.substr(2));
    } else {
        key = ss3_sequence_key(s.substr(2));
    }
    if (key.pc_key) give_pc_key(keys, key.pc_key, time);
    if (!key.bytes.empty()) give_bytes(keys, std::move(key.bytes), time);
    decoder.pending.clear();
}

void decode_fresh(KeyDecoder& decoder, unsigned char byte, std::int64_t time,
                  std::vector<TerminalKey>& keys) {
    if (byte == 0x1B || byte >= 0x80) {
        if (utf8_lead_length(byte) == 0) return give_bytes(keys, GETA, time);
        decoder.pending.assign(1, static_cast<char>(byte));
        decoder.pending_since = time;
        return;
    }
    switch (byte) {
    case 0x7F:
    case 0x08: return give_bytes(keys, "\x08", time); // Backspace, either way
    case 0x0D:
    case 0x0A: return give_bytes(keys, "\r", time); // Enter
    case 0x0C: {                                    // Ctrl-L
        TerminalKey key;
        key.own = TerminalKey::REDRAW;
        key.time_ms = time;
        keys.push_back(key);
        return;
    }
    case 0x12:   // Ctrl-R: say it again
    case 0x10:   // Ctrl-P: the one before
    case 0x14:   // Ctrl-T: tell the state
    case 0x16: { // Ctrl-V: the screen's hints on or off
        TerminalKey key;
        key.ask = speech_ask_for_letter(static_cast<char>(byte + 'a' - 1));
        key.time_ms = time;
        keys.push_back(key);
        return;
    }
    default: return give_bytes(keys, std::string(1, static_cast<char>(byte)), time);
    }
}

// A pending sequence that will not complete: ESC is the ESC key and the bytes after it are
// keys of their own; a broken UTF-8 character is one 〓.
void give_up_pending(KeyDecoder& decoder, std::vector<TerminalKey>& keys) {
    std::string rest = decoder.pending;
    std::int64_t time = decoder.pending_since;
    decoder.pending.clear();
    if (static_cast<unsigned char>(rest[0]) >= 0x80) return give_bytes(keys, GETA, time);
    give_bytes(keys, "\x1b", time);
    for (std::size_t i = 1; i < rest.size(); ++i)
        decode_fresh(decoder, static_cast<unsigned char>(rest[i]), time, keys);
}

// A paste is typed text: its first line, without control bytes, cut to whole characters that
// fit the longest field. Whatever the game would refuse of it is refused once per key, as
// typed keys are; it never presses Enter by itself.
void finish_paste(KeyDecoder& decoder, std::vector<TerminalKey>& keys) {
    std::string raw = std::move(decoder.paste);
    std::int64_t time = decoder.last_byte_ms;
    decoder.pasting = false;
    decoder.paste.clear();
    decoder.paste_matched = 0;
    std::size_t taken = 0;
    for (std::size_t at = 0; at < raw.size();) {
        auto lead = static_cast<unsigned char>(raw[at]);
        if (lead == '\r' || lead == '\n') break;
        std::size_t length = utf8_lead_length(lead);
        if (length == 0 || at + length > raw.size()) {
            ++at; // broken UTF-8, or cut where the paste was cut
            continue;
        }
        std::string character = raw.substr(at, length);
        at += length;
        if (lead < 0x20 || lead == 0x7F) continue;
        std::string sjis = lead < 0x80 ? character : utf8_to_sjis(character);
        if (taken + sjis.size() > PASTE_MAX_BYTES) break;
        taken += sjis.size();
        give_bytes(keys, std::move(sjis), time);
    }
}

// One byte inside a paste: kept while there is room, until the closing bracket.
void paste_byte(KeyDecoder& decoder, unsigned char byte, std::vector<TerminalKey>& keys) {
    auto keep = [&](char c) {
        if (decoder.paste.size() < PASTE_RAW_MAX) decoder.paste += c;
    };
    if (byte == static_cast<unsigned char>(PASTE_END[decoder.paste_matched])) {
        if (++decoder.paste_matched == PASTE_END_LENGTH) finish_paste(decoder, keys);
        return;
    }
    for (std::size_t i = 0; i < decoder.paste_matched; ++i) keep(PASTE_END[i]);
    decoder.paste_matched = 0;
    if (byte == static_cast<unsigned char>(PASTE_END[0]))
        decoder.paste_matched = 1;
    else
        keep(static_cast<char>(byte));
}

} // namespace

KeyFlavour key_flavour_for(const char* term) {
    if (!term) return FLAVOUR_XTERM;
    const std::string_view name(term);
    if (name.starts_with("rxvt")) return FLAVOUR_RXVT;
    if (name == "st" || name.starts_with("st-")) return FLAVOUR_ST;
    return FLAVOUR_XTERM;
}

std::int64_t key_decoder_deadline(const KeyDecoder& decoder) {
    if (decoder.pasting) return decoder.last_byte_ms + KEY_PASTE_TIMEOUT_MS;
    return decoder.pending.empty() ? -1 : decoder.pending_since + KEY_SEQUENCE_TIMEOUT_MS;
}

void decode_key_timeout(KeyDecoder& decoder, std::int64_t now_ms, std::vector<TerminalKey>& keys) {
    // A paste whose closing bracket never came ends when its bytes stop coming.
    if (decoder.pasting) {
        if (now_ms >= key_decoder_deadline(decoder)) finish_paste(decoder, keys);
        return;
    }
    if (decoder.discarding && now_ms > decoder.last_byte_ms + KEY_SEQUENCE_TIMEOUT_MS)
        decoder.discarding = false;
    // A lone ESC or a cut sequence: the next byte decides, unless it is late. Giving up may
    // leave a new ESC pending (ESC ESC), whose own time has then passed too.
    while (!decoder.pending.empty() && now_ms >= key_decoder_deadline(decoder))
        give_up_pending(decoder, keys);
}

void decode_key_byte(KeyDecoder& decoder, unsigned char byte, std::int64_t time_ms,
                     std::vector<TerminalKey>& keys) {
    if (decoder.pasting) {
        if (time_ms >= key_decoder_deadline(decoder)) {
            finish_paste(decoder, keys);
        } else {
            decoder.last_byte_ms = time_ms;
            return paste_byte(decoder, byte, keys);
        }
    }
    // The rest of a sequence too long to be a key: dropped up to and with its final byte, or
    // up to the first byte that cannot belong to it, or up to a pause.
    if (decoder.discarding) {
        bool late = time_ms > decoder.last_byte_ms + KEY_SEQUENCE_TIMEOUT_MS;
        decoder.last_byte_ms = time_ms;
        if (!late && byte >= 0x20 && byte <= 0x3F) return;
        decoder.discarding = false;
        if (!late && is_final(static_cast<char>(byte))) return;
    }
    // A byte arriving after the timeout does not belong to the sequence before it.
    if (!decoder.pending.empty() && time_ms > key_decoder_deadline(decoder))
        decode_key_timeout(decoder, time_ms, keys);
    if (decoder.pending.empty()) return decode_fresh(decoder, byte, time_ms, keys);

    if (static_cast<unsigned char>(decoder.pending[0]) >= 0x80) {
        if ((byte & 0xC0) != 0x80) {
            give_bytes(keys, GETA, decoder.pending_since);
            decoder.pending.clear();
            return decode_fresh(decoder, byte, time_ms, keys);
        }
        decoder.pending += static_cast<char>(byte);
        if (decoder.pending.size() ==
            utf8_lead_length(static_cast<unsigned char>(decoder.pending[0]))) {
            give_bytes(keys, utf8_to_sjis(decoder.pending), decoder.pending_since);
            decoder.pending.clear();
        }
        return;
    }

    decoder.pending += static_cast<char>(byte);
    // The keys the terminfo entry names first: complete as soon as one is, awaited while one
    // may still come.
    Match match = match_sequence(decoder.pending);
    Match named = match_named(decoder);
    if (named == MATCH_COMPLETE || (named == MATCH_PREFIX && match == MATCH_NONE)) match = named;
    switch (match) {
    case MATCH_PREFIX:
        if (decoder.pending.size() >= LONGEST_SEQUENCE) {
            decoder.pending.clear();
            decoder.discarding = true;
            decoder.last_byte_ms = time_ms;
        }
        return;
    case MATCH_COMPLETE: return finish_sequence(decoder, decoder.pending_since, keys);
    case MATCH_NONE: {
        // The sequence broke at this byte: what came before it is given out, and the byte
        // itself starts afresh (it may be an ESC of its own).
        decoder.pending.pop_back();
        give_up_pending(decoder, keys);
        decode_key_byte(decoder, byte, time_ms, keys);
        return;
    }
    }
}
