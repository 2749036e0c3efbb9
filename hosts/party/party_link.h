// A terminal follower's link to the party's host through civetweb's client: the room's code
// and the seat chosen, the host's frames read into a PartyFollow, and a connection that drops
// taken up again with the seat's token.
#pragma once

#include <string>

#include "hosts/party/party_client.h"
#include "hosts/party/party_follow.h"

class PartyLink : public PartySource {
  public:
    // `choice`: "seat N NAME" or "watch".
    PartyLink(std::string host, int port, std::string code, std::string choice)
        : host_(std::move(host)), port_(port), code_(std::move(code)), choice_(std::move(choice)) {}

    // Connects and is given a seat or a place to watch; false with a reason for a person.
    bool join(std::string& error) { return connect(error); }
    // Takes what has come, waiting up to `wait_ms` for the first of it. A connection that has
    // dropped is taken up again here.
    bool pump_waiting(int wait_ms);
    bool pump() override { return pump_waiting(0); }
    PartyFollow& follow() override { return follow_; }
    void send_key(const ScriptKey& key) override;
    int seat() const { return seat_; }

  private:
    bool connect(std::string& error);
    bool reconnect();

    std::string host_;
    int port_;
    std::string code_;
    std::string choice_;
    std::string token_;
    int seat_ = 0;
    PartyClient client_;
    PartyFollow follow_;
};
