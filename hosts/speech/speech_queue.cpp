/*
 * Measures waiting texts in milliseconds of speech and decides by that measure what stays queued.
 * `learn` corrects the pace from what was really said and later estimates follow it, so the same
 * texts may fit at one time and not at another. Both pushes first drop waiting progress, so at
 * most one such item waits, and it is the last.
 */
#include "hosts/speech/speech_queue.h"

#include <algorithm>
#include <utility>

namespace {

// Every message costs the voice a moment before and after its words.
constexpr std::int64_t MESSAGE_OVERHEAD_MS = 250;

} // namespace

std::size_t speech_chars(std::string_view text) {
    std::size_t chars = 0;
    // UTF-8 continuation bytes (10xxxxxx) and blanks do not count: "あ b" is five bytes but two
    // characters.
    for (unsigned char byte : text) chars += (byte & 0xC0) != 0x80 && byte != ' ';
    return chars;
}

std::int64_t SpeechRate::expected_ms(std::string_view text) const {
    return MESSAGE_OVERHEAD_MS +
           static_cast<std::int64_t>(ms_per_char_ * static_cast<double>(speech_chars(text)));
}

void SpeechRate::learn(std::string_view text, std::int64_t spoken_ms) {
    std::size_t chars = speech_chars(text);
    // A word or two says more about the voice's start than about its pace.
    if (chars < 4 || spoken_ms <= 0) return;
    double measured = static_cast<double>(std::max<std::int64_t>(spoken_ms - MESSAGE_OVERHEAD_MS, 0)) /
                      static_cast<double>(chars);
    measured = std::clamp(measured, 20.0, 1500.0);
    // The first few measures replace the guess; later ones move it gently.
    double weight = learned_ < 3 ? 1.0 / (learned_ + 1) : 0.25;
    // The weights run 1, 1/2, 1/3, then 1/4: measures of 100 and 200 turn the guess of 180 into
    // 100 and then 150.
    ms_per_char_ += (measured - ms_per_char_) * weight;
    ++learned_;
}

void SpeechQueue::push(SpeechItem item) {
    drop_progress();
    if (item.kind == SpeechKind::progress) {
        // Only messages are left to measure here. At 180 ms a character, one waiting message of
        // six characters takes 1330 ms and lets the number in; one of seven takes 1510 and keeps
        // it out.
        if (expected_ms() > SPEECH_PROGRESS_LATE_MS) {
            ++dropped_;
            return;
        }
        items_.push_back(std::move(item));
        return;
    }
    items_.push_back(std::move(item));
    // The newest message stays even when it alone is over the bound.
    while (items_.size() > 1 && expected_ms() > SPEECH_BACKLOG_MS) {
        items_.pop_front();
        ++dropped_;
    }
}

void SpeechQueue::push_first(std::string text) {
    drop_progress();
    items_.push_front({SpeechKind::message, std::move(text)});
}

SpeechItem SpeechQueue::pop() {
    SpeechItem item = std::move(items_.front());
    items_.pop_front();
    return item;
}

void SpeechQueue::drop_progress() {
    auto progress = [](const SpeechItem& item) { return item.kind == SpeechKind::progress; };
    auto gone = std::remove_if(items_.begin(), items_.end(), progress);
    dropped_ += static_cast<std::size_t>(items_.end() - gone);
    items_.erase(gone, items_.end());
}

void SpeechQueue::clear() {
    dropped_ += items_.size();
    items_.clear();
}

std::int64_t SpeechQueue::expected_ms() const {
    std::int64_t total = 0;
    for (const SpeechItem& item : items_) total += rate.expected_ms(item.text);
    return total;
}

bool SpeechQueue::has_message() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const SpeechItem& item) { return item.kind == SpeechKind::message; });
}
