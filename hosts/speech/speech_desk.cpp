#include "hosts/speech/speech_desk.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "hosts/speech/speech_service.h"
#include "platform/console.h"
#include "platform/sjis.h"

namespace {

// Words the voice says of the desk's own, in Japanese as the game's texts are, and in kana: a
// Japanese voice may read no kanji.
constexpr const char* HINTS_ON = "がめんの あんないを よみます";
constexpr const char* HINTS_OFF = "がめんの あんないを よみません";
constexpr const char* NOTHING_YET = "まだ なにも ありません";
constexpr const char* LAST_RESULT = "まえの けっか";

struct ScreenLine {
    int row;
    std::string text;
};

// The screen's text beside the ring (the ladder and the money on the left, the legend and the
// bets on the right, rows 3 to 20) and the prompt rows below it (21 to 25), a stretch of a row
// as one line, blanks folded, line drawing and invisible text left out; nothing while the game's
// screen is not shown.
// The game's own screen, by its banner on row 1: the panic page (a page of a manual over the
// whole screen) and the usage text have no state or hints to read.
bool game_screen_shown() {
    std::string row;
    for (int column = 1; column <= 40; ++column) {
        const Cell& cell = console().cells[0][column - 1];
        if (cell.part != CELL_RIGHT) row += utf8_encode(cell_glyph(cell));
    }
    return row.find("ルーレットゲーム") != std::string::npos;
}

std::vector<ScreenLine> screen_lines() {
    struct Span {
        int top, bottom, left, right;
    };
    constexpr Span SPANS[] = {{3, 20, 1, 20}, {3, 20, 61, 80}, {21, 25, 1, 80}};
    std::vector<ScreenLine> lines;
    if (!game_screen_shown()) return lines;
    const Console& screen = console();
    for (const Span& span : SPANS) {
        for (int row = span.top; row <= span.bottom; ++row) {
            std::string text;
            bool blank = false;
            for (int column = span.left; column <= span.right; ++column) {
                const Cell& cell = screen.cells[row - 1][column - 1];
                if (cell.part == CELL_RIGHT) continue;
                const char32_t ch = cell_glyph(cell);
                bool unseen = cell.colour == COLOUR_BLACK && !cell.reverse;
                if (ch == U' ' || unseen || (ch >= 0x2500 && ch <= 0x257F)) {
                    blank = !text.empty();
                    continue;
                }
                if (blank) text += ' ';
                blank = false;
                text += utf8_encode(ch);
            }
            if (!text.empty()) lines.push_back({row, text});
        }
    }
    return lines;
}

bool has_digit(const std::string& text) {
    // ASCII digits and full-width ones (U+FF10..U+FF19: EF BC 90..99).
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') return true;
        if (i + 2 < text.size() && text.compare(i, 2, "\xEF\xBC") == 0 &&
            static_cast<unsigned char>(text[i + 2]) >= 0x90 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x99)
            return true;
    }
    return false;
}

std::string local_time_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(now.tv_nsec / 1000000));
    return text;
}

} // namespace

void SpeechDesk::note(const std::string& text) {
    transcript_ += local_time_now() + " " + text + "\n";
}

void SpeechDesk::say(const std::vector<std::string>& parts, bool now) {
    std::string shown, voiced;
    for (const std::string& part : parts) {
        shown += (shown.empty() ? "" : " ") + part;
        if (voice_) voiced += (voiced.empty() ? "" : " ") + voice_->voice_text(part);
    }
    note(shown);
    if (!voice_) return;
    if (now)
        voice_->say_now(voiced);
    else
        voice_->heard_text(voiced);
}

void SpeechDesk::heard(const Utterance& utterance) {
    if (voice_) voice_->heard(utterance);
    const std::string text = utterance_utf8(utterance);
    note(text);
    const bool progress = utterance_is_progress(utterance);
    if (!progress && after_progress_) last_result_ = text;
    after_progress_ = progress;
    if (!progress) {
        history_.push_back(text);
        if (history_.size() > SPEECH_HISTORY) history_.pop_front();
    }
    if (hints_) say_hints();
}

void SpeechDesk::say_hints() {
    std::vector<std::string> hints = new_hints();
    if (!hints.empty()) say(hints, false);
}

void SpeechDesk::key_pressed() {
    back_ = 0;
}

void SpeechDesk::asked(SpeechAsk ask) {
    switch (ask) {
    case SpeechAsk::again:
    case SpeechAsk::back:
        if (history_.empty()) return say({NOTHING_YET}, true);
        if (ask == SpeechAsk::back && back_ + 1 < history_.size()) ++back_;
        if (voice_) voice_->say_now(voice_->voice_text(history_[history_.size() - 1 - back_]));
        return;
    case SpeechAsk::state: return say(state_parts(), true);
    case SpeechAsk::hints:
        hints_ = !hints_;
        // Switched on, every hint on the screen now is new.
        hints_said_.clear();
        say({hints_ ? HINTS_ON : HINTS_OFF}, true);
        if (hints_) say_hints();
        return;
    case SpeechAsk::none: return;
    }
}

std::string SpeechDesk::state_now() const {
    std::string text;
    for (const std::string& part : state_parts()) text += (text.empty() ? "" : " ") + part;
    return text;
}

std::vector<std::string> SpeechDesk::state_parts() const {
    std::vector<std::string> parts;
    // The money column and the bets (the rows below the ladder and the legend), then the
    // prompt rows: whose turn, what is asked, what happened.
    for (const ScreenLine& line : screen_lines())
        if ((line.row >= 12 && line.row <= 20 && has_digit(line.text)) || line.row >= 21)
            parts.push_back(line.text);
    if (!last_result_.empty() &&
        std::none_of(parts.begin(), parts.end(), [&](const std::string& p) {
            return last_result_.find(p) != std::string::npos;
        }))
        parts.push_back(std::string(LAST_RESULT) + " " + last_result_);
    if (parts.empty()) parts.push_back(NOTHING_YET);
    return parts;
}

std::vector<std::string> SpeechDesk::new_hints() {
    // A line is a hint when some word of it was never said: the voice has the rest.
    std::set<std::string> said_words;
    std::size_t recent = std::min<std::size_t>(history_.size(), 12);
    for (std::size_t i = history_.size() - recent; i < history_.size(); ++i) {
        std::istringstream words(history_[i]);
        for (std::string word; words >> word;) said_words.insert(word);
    }
    std::vector<std::string> hints;
    std::set<std::string> on_screen;
    for (const ScreenLine& line : screen_lines()) {
        std::istringstream words(line.text);
        bool unsaid = false;
        for (std::string word; words >> word;) unsaid |= !said_words.count(word);
        if (!unsaid) continue;
        on_screen.insert(line.text);
        if (!hints_said_.count(line.text)) hints.push_back(line.text);
    }
    // A hint that has gone from the screen is said again when it comes back.
    hints_said_ = std::move(on_screen);
    return hints;
}
