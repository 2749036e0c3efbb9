// The party's server inside q7: HTTP for the page's files and one WebSocket endpoint, /party,
// through civetweb. Everything a device sends is hostile until the room has read it: a
// connection must come with no Origin or one of this very server (no other web page can
// reach it from a visitor's browser), name this server by an address (so that a name made to
// point here cannot), and then give the room's code; its frames are single text frames of at
// most PARTY_FRAME_MAX bytes of UTF-8, in the room's words, or the connection closes. Every
// connection has a thread that sends it what it is due, so that a device that stalls holds
// up only itself.
#pragma once

#include <memory>
#include <string>

#include "hosts/party/party_room.h"

struct mg_context;

struct PartyServerOptions {
    std::string address = "127.0.0.1"; // an IPv4 address, 0.0.0.0 for every one
    int port = 0;                      // 0: one the system picks
    std::string page_folder;           // the built page's files; empty: none
};

class PartyServer {
  public:
    explicit PartyServer(PartyRoom& room);
    ~PartyServer();
    PartyServer(const PartyServer&) = delete;
    PartyServer& operator=(const PartyServer&) = delete;

    // Listens; false with the reason in `error`.
    bool start(const PartyServerOptions& options, std::string& error);
    // Closes every connection and ends every thread. Safe to call twice.
    void stop();
    int port() const { return port_; }
    // Whether the built page was found, for browsers to join with.
    bool has_page() const;
    const std::string& address() const { return options_.address; }

    // The server's own, for its callbacks.
    struct Hooks;

  private:
    PartyRoom& room_;
    PartyServerOptions options_;
    mg_context* context_ = nullptr;
    int port_ = 0;
    std::unique_ptr<struct PartyPages> pages_;
};
