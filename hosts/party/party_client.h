// A device's end of a party: one WebSocket connection to the host's server (civetweb's client),
// whose frames wait here for the game's thread. The host is a peer like any other: frames over
// the size any host sends, binary ones or ones not in UTF-8 end the connection, and a host that
// sends faster than the game takes its frames is made to wait (the queue is bounded).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

struct mg_connection;

// The most frames waiting for the game's thread.
constexpr std::size_t PARTY_CLIENT_QUEUE = 1024;

class PartyClient {
  public:
    PartyClient() = default;
    ~PartyClient() { close(); }
    PartyClient(const PartyClient&) = delete;
    PartyClient& operator=(const PartyClient&) = delete;

    // Connects to ws://HOST:PORT/party; false with a reason for a person in `error`.
    bool open(const std::string& host, int port, std::string& error);
    void close();
    bool send(const std::string& text);
    // The oldest frame that has come, waiting for it up to `wait_ms` (0: not at all); false
    // when none came in time. `closed()` tells whether more may come.
    bool take(std::string& frame, int wait_ms);
    bool closed() const;
    // Why the connection ended, when it did by a fault.
    std::string fault() const;

    // For civetweb's callbacks.
    int on_frame(int flags, const char* data, std::size_t length);
    void on_close();

  private:
    mg_connection* conn_ = nullptr;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> frames_;
    bool closed_ = true;
    bool closing_ = false;
    std::string fault_;
};

// "HOST:PORT" (HOST an address or a name, PORT 1..65535), as --join takes it; false when the
// text is not one.
bool party_address(const std::string& text, std::string& host, int& port);
