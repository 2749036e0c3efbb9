/*
 * Keeps a follower joined to the host through a PartyClient and feeds what comes into a
 * PartyFollow. connect greets, asks for a place and waits for the answer; pump_waiting then passes
 * frames on and, when the connection has dropped, has reconnect go through the same connect. Once
 * a seat was given, its token replaces the first choice in that request.
 */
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
    // The new connection's log is counted from zero, or bytes already read would be taken as new.
    follow_.stream_began();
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
        // "seat ", one digit, a blank and 32 digits of token: 39 characters. Any other frame is
        // dropped while waiting for the answer.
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

bool PartyLink::reconnect() {
    const auto deadline = std::chrono::steady_clock::now() + COMING_BACK;
    std::string error;
    while (std::chrono::steady_clock::now() < deadline) {
        if (connect(error)) return true;
        // A refusal is final: the seat is another's, the room is gone.
        if (error.starts_with("the party refused")) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    follow_.fail("the party's host is gone (" + error + ")");
    return false;
}

bool PartyLink::pump_waiting(int wait_ms) {
    if (!follow_.failure().empty()) return false;
    std::string frame;
    // Only the first take waits; the others empty the queue without delay.
    for (int wait = wait_ms; client_.take(frame, wait); wait = 0)
        if (!follow_.frame(frame)) return false;
    if (follow_.ended()) return true;
    // closed() is true only with the queue empty, so a last "end" is read before a drop is acted
    // on.
    if (client_.closed()) {
        if (!client_.fault().empty()) {
            follow_.fail(client_.fault());
            return false;
        }
        client_.close();
        return reconnect();
    }
    return true;
}

void PartyLink::send_key(const ScriptKey& key) {
    // A watcher has seat 0 and sends nothing.
    if (seat_) client_.send(script_key_line(key));
}
