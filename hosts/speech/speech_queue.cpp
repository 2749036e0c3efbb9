#include "hosts/speech/speech_queue.h"

#include <utility>

void SpeechQueue::push(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return;
        bytes_ += text.size();
        texts_.push_back(std::move(text));
        while (texts_.size() > 1 &&
               (texts_.size() > SPEECH_BACKLOG_UTTERANCES || bytes_ > SPEECH_BACKLOG_BYTES)) {
            bytes_ -= texts_.front().size();
            texts_.pop_front();
            ++dropped_;
        }
    }
    ready_.notify_one();
}

bool SpeechQueue::pop(std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !texts_.empty(); });
    if (closed_) return false;
    text = std::move(texts_.front());
    texts_.pop_front();
    bytes_ -= text.size();
    return true;
}

void SpeechQueue::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        texts_.clear();
        bytes_ = 0;
    }
    ready_.notify_all();
}

std::size_t SpeechQueue::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_.size();
}

std::size_t SpeechQueue::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}
