#include "platform/speech.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"

bool speech_hearing = false;

namespace {

struct Hearing {
    std::vector<SpeechListener*> listeners;
    std::string text;          // the utterance so far, blanks folded
    std::int64_t start_ms = 0; // when its first character came
    bool broken = false;       // a blank is owed before the next character
    bool hidden = true;        // every character so far was written invisibly
    // Where the cursor was left by the last character heard; -1: nothing heard since a wait.
    int next_spot = -1;
};

Hearing hearing;

void add_byte(char byte) {
    hearing.text += byte;
}

} // namespace

void speech_subscribe(SpeechListener* listener) {
    auto& all = hearing.listeners;
    if (!listener || std::find(all.begin(), all.end(), listener) != all.end()) return;
    all.push_back(listener);
    speech_hearing = true;
}

void speech_unsubscribe(SpeechListener* listener) {
    auto& all = hearing.listeners;
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
    speech_hearing = !all.empty();
    if (!speech_hearing) speech_reset();
}

void speech_hear_char(std::uint16_t code, bool wide, int from_spot, int to_spot, bool hidden) {
    if (from_spot != hearing.next_spot) hearing.broken = true;
    hearing.next_spot = to_spot;
    if (code == 0x7F) return; // DEL takes a cell but has no voice

    bool blank = !wide && code == ' ';
    if (blank) {
        hearing.broken = true;
        return;
    }
    if (hearing.text.empty()) {
        hearing.start_ms = logical_now_ms();
    } else if (hearing.broken) {
        add_byte(' ');
    }
    hearing.broken = false;
    hearing.hidden = hearing.hidden && hidden;
    if (wide) add_byte(static_cast<char>(code >> 8));
    add_byte(static_cast<char>(code & 0xFF));
    if (hearing.text.size() >= UTTERANCE_MAX_BYTES) speech_cut();
}

void speech_cut(bool awaits_key) {
    hearing.next_spot = -1;
    hearing.broken = false;
    if (hearing.text.empty()) return;
    Utterance utterance{hearing.start_ms, std::move(hearing.text), awaits_key, hearing.hidden};
    hearing.text.clear();
    hearing.hidden = true;
    // A listener may take itself off while it hears.
    std::vector<SpeechListener*> listeners = hearing.listeners;
    for (SpeechListener* listener : listeners) listener->heard(utterance);
}

void speech_reset() {
    hearing.text.clear();
    hearing.start_ms = 0;
    hearing.broken = false;
    hearing.hidden = true;
    hearing.next_spot = -1;
}

bool utterance_is_progress(const Utterance& utterance) {
    if (utterance.awaits_key || !utterance.hidden || utterance.text.empty()) return false;
    return std::all_of(utterance.text.begin(), utterance.text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string utterance_utf8(const Utterance& utterance) {
    return sjis_to_utf8(utterance.text);
}

namespace {

// Full-width forms of U+FF61..U+FF9F, in order.
constexpr char16_t FULL_WIDTH[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};

// The kana a voiced (or semi-voiced) mark makes of `base`, or 0 when it makes none.
char32_t joined(char32_t base, bool semi) {
    bool ka_to = base >= U'カ' && base <= U'ト' && base != U'ッ' &&
                 (base <= U'チ' ? (base - U'カ') % 2 == 0 : (base - U'ツ') % 2 == 0);
    bool ha_ho = base >= U'ハ' && base <= U'ホ' && (base - U'ハ') % 3 == 0;
    if (semi) return ha_ho ? base + 2 : 0;
    if (ka_to || ha_ho) return base + 1;
    if (base == U'ウ') return U'ヴ';
    if (base == U'ワ') return U'ヷ';
    if (base == U'ヲ') return U'ヺ';
    return 0;
}

} // namespace

std::string speech_engine_text(std::string_view utf8) {
    std::u32string chars;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char read = utf8_decode_one(utf8, i);
        i += read.length;
        // A bad sequence is said as what stands for one, never as bytes the engine misreads.
        const char32_t ch = read.valid ? read.ch : U'\uFFFD';
        if (ch >= 0xFF61 && ch <= 0xFF9F) {
            char32_t full = FULL_WIDTH[ch - 0xFF61];
            bool mark = full == U'゛' || full == U'゜';
            char32_t made = mark && !chars.empty() ? joined(chars.back(), full == U'゜') : 0;
            if (made)
                chars.back() = made;
            else
                chars += full;
        } else {
            chars += ch;
        }
    }
    std::string out;
    for (char32_t ch : chars) out += utf8_encode(ch);
    return out;
}
