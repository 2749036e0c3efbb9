#include "hosts/party/party_link.h"

#include <chrono>
#include <thread>

namespace {

// How long the host has to answer a choice, and to come back after a connection dropped.
constexpr int ANSWER_WAIT_MS = 10000;
constexpr auto COMING_BACK = std::chrono::seconds(30);

} // namespace

bool PartyLink::connect(std::string& error) {
    if (!client_.open(host_, port_, error)) return false;
    log_stream_ = 0;
    client_.send("hello " + code_);
    client_.send(token_.empty() ? choice_ : "back " + token_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_WAIT_MS);
    std::string frame;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!client_.take(frame, 100)) {
            if (client_.closed()) break;
            continue;
        }
        if (frame.starts_with("refused ")) {
            error = "the party refused: " + frame.substr(8);
            client_.close();
            return false;
        }
        if (frame == "watching") return true;
        if (frame.starts_with("seat ") && frame.size() == 5 + 1 + 1 + 32) {
            seat_ = frame[5] - '0';
            token_ = frame.substr(7);
            return true;
        }
    }
    error = client_.fault().empty() ? "the party did not answer" : client_.fault();
    client_.close();
    return false;
}

bool PartyLink::join(std::string& error) {
    return connect(error);
}

bool PartyLink::reconnect() {
    const auto deadline = std::chrono::steady_clock::now() + COMING_BACK;
    std::string error;
    while (std::chrono::steady_clock::now() < deadline) {
        if (connect(error)) return true;
        // A refusal is final: the seat is another's, the room is gone.
        if (error.starts_with("the party refused")) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    failure_ = "the party's host is gone (" + error + ")";
    return false;
}

bool PartyLink::take_key(ScriptKey& key) {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

bool PartyLink::handle(const std::string& frame) {
    const auto key = [this](ScriptKey k) { keys_.push_back(std::move(k)); };
    if (frame.starts_with("log\n")) {
        std::string_view text = std::string_view(frame).substr(4);
        // After a reconnection the log comes again from its start: what was read is passed.
        const std::int64_t before = log_stream_;
        log_stream_ += static_cast<std::int64_t>(text.size());
        if (log_stream_ <= log_kept_) return true;
        if (before < log_kept_) text.remove_prefix(static_cast<std::size_t>(log_kept_ - before));
        log_kept_ = log_stream_;
        partial_ += text;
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
        partial_.erase(0, start);
        if (partial_.size() > SCRIPT_LINE_MAX) {
            failure_ = "the host's log holds a line longer than any recording's";
            return false;
        }
    } else if (frame.starts_with("clock ")) {
        const std::int64_t at = std::strtoll(frame.c_str() + 6, nullptr, 10);
        if (at > clock_) clock_ = at;
    } else if (frame == "end") {
        ended_ = true;
        std::string error;
        if (!lines_.finish(error)) {
            failure_ = "the host's log ended short: " + error;
            return false;
        }
    } else if (frame.starts_with("turn ")) {
        const std::size_t blank = frame.find(' ', 5);
        note_ = "it is " +
                (blank == std::string::npos ? frame.substr(5) : frame.substr(blank + 1)) +
                "'s turn";
    } else if (frame.starts_with("note ")) {
        note_ = frame.substr(5);
    } else if (frame.starts_with("refused ")) {
        failure_ = "the party refused: " + frame.substr(8);
        return false;
    }
    return true;
}

bool PartyLink::pump(int wait_ms) {
    if (!failure_.empty()) return false;
    std::string frame;
    for (int wait = wait_ms; client_.take(frame, wait); wait = 0)
        if (!handle(frame)) return false;
    if (ended_) return true;
    if (client_.closed()) {
        if (!client_.fault().empty()) {
            failure_ = client_.fault();
            return false;
        }
        client_.close();
        return reconnect();
    }
    return true;
}

void PartyLink::send_key(const ScriptKey& key) {
    if (seat_) client_.send(script_key_line(key));
}
