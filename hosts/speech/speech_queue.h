// Utterances waiting for a speech engine that is slower than the game.
//
// The game hands an utterance over and goes on at once; the engine's thread takes them one at
// a time, in order, when it has finished the one before. Nothing is lost while the engine
// merely lags. A backlog that grows past `SPEECH_BACKLOG_UTTERANCES` utterances or
// `SPEECH_BACKLOG_BYTES` bytes is stale (the ball has long stopped on the number being read)
// and is cut from its oldest end, so that what is heard next is what happens now; the newest
// utterance is always kept whole.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

constexpr std::size_t SPEECH_BACKLOG_UTTERANCES = 8;
constexpr std::size_t SPEECH_BACKLOG_BYTES = 1024;

class SpeechQueue {
  public:
    // Never blocks beyond the queue's own lock.
    void push(std::string text);
    // Waits for the next utterance; false once the queue is closed (what waits is dropped).
    bool pop(std::string& text);
    // Wakes every `pop` for good.
    void close();

    std::size_t waiting() const;
    // How many utterances the cut has taken away so far.
    std::size_t dropped() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> texts_;
    std::size_t bytes_ = 0;
    std::size_t dropped_ = 0;
    bool closed_ = false;
};
