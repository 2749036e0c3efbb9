/*
 * Turns the host's text frames into a queue of keys and the few facts a follower needs: clock,
 * end, note and failure. frame() sorts each text by its first word and passes over words it does
 * not know, while take_key empties the queue from the front. A failure stays: every later frame
 * gets false.
 */
#include "hosts/party/party_follow.h"

#include <cstdlib>

bool PartyFollow::take_key(ScriptKey& key) {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

bool PartyFollow::frame(const std::string& text) {
    if (!failure_.empty()) return false;
    if (text.starts_with("log\n")) {
        std::string_view lines = std::string_view(text).substr(4);
        const std::int64_t before = log_stream_;
        log_stream_ += static_cast<std::int64_t>(lines.size());
        // Byte counts let a log sent again from its start join the one already read. With
        // log_kept_ at 100, a frame of 50 bytes that brings log_stream_ from 80 to 130 loses its
        // first 20 bytes, and only 30 are read.
        if (log_stream_ <= log_kept_) return true;
        if (before < log_kept_) lines.remove_prefix(static_cast<std::size_t>(log_kept_ - before));
        log_kept_ = log_stream_;
        partial_ += lines;
        const auto key = [this](ScriptKey k) { keys_.push_back(std::move(k)); };
        std::size_t start = 0;
        for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos;
             start = end + 1) {
            std::string error;
            if (!lines_.line(std::string_view(partial_).substr(start, end - start), false, key,
                             error)) {
                failure_ = "the host's log cannot be followed: " + error;
                return false;
            }
        }
        // What follows the last newline stays for the next log frame to complete.
        partial_.erase(0, start);
        if (partial_.size() > SCRIPT_LINE_MAX) {
            failure_ = "the host's log holds a line longer than any recording's";
            return false;
        }
    } else if (text.starts_with("clock ")) {
        const std::int64_t at = std::strtoll(text.c_str() + 6, nullptr, 10);
        // The clock never goes back, whatever a new connection sends first.
        if (at > clock_) clock_ = at;
    } else if (text == "end") {
        ended_ = true;
        std::string error;
        if (!lines_.finish(error)) {
            failure_ = "the host's log ended short: " + error;
            return false;
        }
    } else if (text.starts_with("turn ")) {
        // In "turn 2 ANN" the blank is at 6, so the name starts at 7.
        const std::size_t blank = text.find(' ', 5);
        note_ = "it is " + (blank == std::string::npos ? text.substr(5) : text.substr(blank + 1)) +
                "'s turn";
    } else if (text.starts_with("note ")) {
        note_ = text.substr(5);
    } else if (text.starts_with("refused ")) {
        failure_ = "the party refused: " + text.substr(8);
        return false;
    }
    return true;
}
