// A follower's link to the party's host: the room's code and the seat chosen, the host's key
// log read line by line as it comes (through the recording's own reader, so a line no recording
// holds ends the link), the host's clock, and a connection that drops taken up again with the
// seat's token, the log going on where it left off.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "hosts/party/party_client.h"

class PartyLink {
  public:
    // `choice`: "seat N NAME" or "watch".
    PartyLink(std::string host, int port, std::string code, std::string choice)
        : host_(std::move(host)), port_(port), code_(std::move(code)), choice_(std::move(choice)) {}

    // Connects and is given a seat or a place to watch; false with a reason for a person.
    bool join(std::string& error);
    // Takes what has come (waiting up to `wait_ms` for the first of it); the log's keys wait
    // for `take_key`. A connection that has dropped is taken up again here. False once the link
    // is over for good (`failure()` says why, empty when the game is simply over).
    bool pump(int wait_ms);
    // The oldest key of the log not yet taken; false when none is waiting.
    bool take_key(ScriptKey& key);
    // Sends one of the device's keys, as the recording writes it.
    void send_key(const ScriptKey& key);

    // The recording's first lines have come: its setup is known.
    bool set_up() const { return lines_.setup().has_args; }
    const ScriptSetup& setup() const { return lines_.setup(); }
    // Every key the game takes before this time of the host's game has come.
    std::int64_t clock() const { return clock_; }
    // The host's game is over and its whole log has come; then how long it ran on after its
    // last key.
    bool ended() const { return ended_; }
    std::int64_t end_wait_ms() const { return lines_.end_wait_ms(); }
    int seat() const { return seat_; }
    const std::string& failure() const { return failure_; }
    // The last word the host had for this device ("it is NAME's turn"), for a person.
    const std::string& last_note() const { return note_; }

  private:
    bool connect(std::string& error);
    bool handle(const std::string& frame);
    bool reconnect();

    std::string host_;
    int port_;
    std::string code_;
    std::string choice_;
    std::string token_;
    int seat_ = 0;
    PartyClient client_;
    ScriptLines lines_{true};
    std::int64_t log_kept_ = 0;   // bytes of the log read, over every connection
    std::int64_t log_stream_ = 0; // bytes of the log this connection has sent
    std::string partial_;         // a line not yet whole
    std::deque<ScriptKey> keys_;  // read, not yet taken
    std::int64_t clock_ = 0;
    bool ended_ = false;
    std::string failure_;
    std::string note_;
};
