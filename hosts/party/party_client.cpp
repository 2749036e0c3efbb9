/*
 * Carries one WebSocket connection between two threads: civetweb's reading thread puts checked
 * text frames into a bounded queue, and the game's thread takes them out in order. lock_ guards
 * the queue, the flags and the fault, and changed_ wakes either side for a new frame, for room in
 * the queue or for the end. conn_ is used without the lock, so open, send and close belong to one
 * thread. The check of a join address stands beside it.
 */
#include "hosts/party/party_client.h"

#include <civetweb.h>

#include <chrono>
#include <cstdlib>

#include "hosts/party/party_room.h"

namespace {

// The longest frame a host sends: a log frame's lines and its first word.
constexpr std::size_t HOST_FRAME_MAX = PARTY_LOG_FRAME + 64;

int on_client_frame(mg_connection*, int flags, char* data, size_t length, void* user) {
    return static_cast<PartyClient*>(user)->on_frame(flags, data, length);
}

void on_client_close(const mg_connection*, void* user) {
    static_cast<PartyClient*>(user)->on_close();
}

} // namespace

bool party_address(const std::string& text, std::string& host, int& port) {
    // The last colon parts the two, so "table:8080" gives host "table" and port 8080; an empty
    // host or port is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    const std::string digits = text.substr(colon + 1);
    // At most five digits, so the number fits an int before the range is checked: 99999 gets
    // through here and is refused below.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::atoi(digits.c_str());
    return port >= 1 && port <= 65535;
}

bool PartyClient::open(const std::string& host, int port, std::string& error) {
    close();
    mg_init_library(0);
    {
        // Reset before connecting, since the library's thread may deliver frames before the
        // connect call returns.
        std::lock_guard hold(lock_);
        frames_.clear();
        closed_ = false;
        closing_ = false;
        fault_.clear();
    }
    char text[256] = {};
    conn_ = mg_connect_websocket_client(host.c_str(), port, 0, text, sizeof text, "/party", nullptr,
                                        on_client_frame, on_client_close, this);
    if (!conn_) {
        std::lock_guard hold(lock_);
        closed_ = true;
        error = "cannot reach the party at " + host + ":" + std::to_string(port) + ": " +
                (text[0] ? text : "no answer");
        return false;
    }
    return true;
}

void PartyClient::close() {
    if (!conn_) return;
    {
        // The reading thread may be waiting in on_frame for room in a full queue; closing_ lets it
        // go, or the wait below would not end. lock_ is released before that wait because on_close
        // takes it.
        std::lock_guard hold(lock_);
        closing_ = true;
        changed_.notify_all();
    }
    // Waits for the library's reading thread, which calls on_close.
    mg_close_connection(conn_);
    conn_ = nullptr;
    std::lock_guard hold(lock_);
    closed_ = true;
}

bool PartyClient::send(const std::string& text) {
    if (!conn_ || closed()) return false;
    return mg_websocket_client_write(conn_, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size()) > 0;
}

bool PartyClient::take(std::string& frame, int wait_ms) {
    std::unique_lock hold(lock_);
    if (frames_.empty() && wait_ms > 0)
        changed_.wait_for(hold, std::chrono::milliseconds(wait_ms),
                          [&] { return !frames_.empty() || closed_; });
    if (frames_.empty()) return false;
    frame = std::move(frames_.front());
    frames_.pop_front();
    // Lets a reading thread held up by a full queue go on.
    changed_.notify_all();
    return true;
}

bool PartyClient::closed() const {
    std::lock_guard hold(lock_);
    // Frames still queued count as open, so that the game reads the last of them before it sees
    // the end.
    return closed_ && frames_.empty();
}

std::string PartyClient::fault() const {
    std::lock_guard hold(lock_);
    return fault_;
}

int PartyClient::on_frame(int flags, const char* data, std::size_t length) {
    // The low four bits are the opcode. Returning 1 keeps the connection, 0 ends it.
    const int opcode = flags & 0x0F;
    if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
    std::unique_lock hold(lock_);
    const std::string_view text(data, length);
    // Bit 0x80 marks a message's last piece: a message sent in several pieces is refused, not put
    // together.
    if (opcode != MG_WEBSOCKET_OPCODE_TEXT || !(flags & 0x80) || length > HOST_FRAME_MAX ||
        !party_text_ok(text)) {
        fault_ = "the host sent what no party host sends";
        return 0;
    }
    // A host faster than the game: its frames wait in the network until there is room.
    changed_.wait(hold, [&] { return frames_.size() < PARTY_CLIENT_QUEUE || closing_; });
    if (closing_) return 0;
    frames_.emplace_back(text);
    changed_.notify_all();
    return 1;
}

void PartyClient::on_close() {
    std::lock_guard hold(lock_);
    closed_ = true;
    changed_.notify_all();
}
