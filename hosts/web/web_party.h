// The page as a party's follower: the host's frames come through the page's WebSocket
// (web/q7-party.js), which hands each one here as it comes, and this device's keys go back
// through it.
#pragma once

#include <deque>
#include <string>

#include "hosts/party/party_follow.h"

class WebPartySource : public PartySource {
  public:
    bool pump() override;
    PartyFollow& follow() override { return follow_; }
    void send_key(const ScriptKey& key) override;

    // From the page: one frame, a new connection (its log begins again), or the end of the
    // link for good (`why` for a person).
    void frame(std::string text);
    void reconnected();
    void gone(std::string why);

  private:
    // A marker for a new connection among the frames, kept in their order.
    struct Item {
        bool reconnected = false;
        std::string text;
    };
    std::deque<Item> items_;
    PartyFollow follow_;
};

// The one the page's frames go to, while a follower plays.
extern WebPartySource* web_party;

// The followed game is over, or the link to its host (`why`, empty when the game simply ended).
void web_follow_ended(const char* why);
