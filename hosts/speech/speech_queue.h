// What waits for a voice that is slower than the game, kept current by kind and by time.
//
// A message (a prompt, an echo, a refusal, a result, a goal) is heard whole and in order and
// is never dropped for anything else; progress (the slowing ball's numbers) is old news as soon
// as there is newer: a waiting number is replaced by the next, and none waits once a message
// has come, since a message after the numbers says where the ball stopped. What waits is
// bounded by how long it will take to say, as the voice's own rate tells it: a number that
// would only be heard after more than `SPEECH_PROGRESS_LATE_MS` of messages is not kept, and
// past `SPEECH_BACKLOG_MS` of messages (which no game makes: every message waits on a key or a
// pause of the game) the oldest go, so that a runaway never holds memory or the voice for
// ever.
//
// Plain data, no locks: the speech process keeps it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

enum class SpeechKind : char { message = 'M', progress = 'P' };

struct SpeechItem {
    SpeechKind kind = SpeechKind::message;
    std::string text; // UTF-8, as the voice is to read it
};

constexpr std::int64_t SPEECH_PROGRESS_LATE_MS = 1500;
constexpr std::int64_t SPEECH_BACKLOG_MS = 60000;

// How long the voice takes to say a text: learned from what it has said whole, so that waits
// and bounds follow the real voice (a slow Japanese one, a fast English one) and not a guess.
class SpeechRate {
  public:
    std::int64_t expected_ms(std::string_view text) const;
    // `text` was said from start to end in `spoken_ms`.
    void learn(std::string_view text, std::int64_t spoken_ms);
    double ms_per_char() const { return ms_per_char_; }

  private:
    // A start for a voice not yet heard: a moderate Japanese reader.
    double ms_per_char_ = 180;
    int learned_ = 0;
};

// Characters of a UTF-8 text, as a voice paces them.
std::size_t speech_chars(std::string_view text);

class SpeechQueue {
  public:
    void push(SpeechItem item);
    // Asked for by the player: before everything that waits.
    void push_first(std::string text);
    bool empty() const { return items_.empty(); }
    // The next to say; the queue must not be empty.
    SpeechItem pop();
    // A key was pressed: waiting numbers are old now.
    void drop_progress();
    void clear();
    // How long what waits will take to say.
    std::int64_t expected_ms() const;
    bool has_message() const;
    std::size_t dropped() const { return dropped_; }

    SpeechRate rate;

  private:
    std::deque<SpeechItem> items_;
    std::size_t dropped_ = 0;
};
