// What a follower makes of the host's frames, whatever carries them (civetweb's client in a
// terminal, the browser's WebSocket in the page): the key log read line by line through the
// recording's own reader (a line no recording holds ends the following), the host's clock, the
// game's end, and the notes for the device. A connection taken up again sends the log from its
// start: what was read already is passed over.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"

class PartyFollow {
  public:
    // One frame from the host. False once the following is over for good (`failure()`).
    bool frame(const std::string& text);
    // A new connection: its log begins again at the start.
    void stream_began() { log_stream_ = 0; }

    // The oldest key of the log not yet taken; false when none is waiting.
    bool take_key(ScriptKey& key);
    // The recording's first lines have come: its setup is known.
    bool set_up() const { return lines_.setup().has_args; }
    const ScriptSetup& setup() const { return lines_.setup(); }
    // Every key the game takes before this time of the host's game has come.
    std::int64_t clock() const { return clock_; }
    // The host's game is over and its whole log has come; then how long it ran on after its
    // last key.
    bool ended() const { return ended_; }
    std::int64_t end_wait_ms() const { return lines_.end_wait_ms(); }
    const std::string& failure() const { return failure_; }
    void fail(std::string why) { failure_ = std::move(why); }
    // The last word the host had for this device ("it is NAME's turn"), for a person.
    const std::string& last_note() const { return note_; }

  private:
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

// Where a follower's host gets the host's news from and sends this device's keys to.
class PartySource {
  public:
    virtual ~PartySource() = default;
    // Takes what has come, without waiting. False once the following is over for good.
    virtual bool pump() = 0;
    virtual PartyFollow& follow() = 0;
    virtual void send_key(const ScriptKey& key) = 0;
};
