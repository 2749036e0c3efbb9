// A party's follower: the game played here on the host's key log as it comes, by the headless
// host's own rules (so it is the very game the host plays), never ahead of the host's clock,
// shown and sounded by a live host at the game's pace. A device that is far behind (it joined
// late, came back, or stalled) plays at full speed without sound until it has caught up. The
// keys pressed here go to the host, never straight into this game.
#pragma once

#include <cstdint>
#include <ctime>

#include "hosts/headless/headless.h"
#include "hosts/live/live_host.h"
#include "hosts/party/party_follow.h"

// Thrown when the link to the host is over for good before the game ended here.
struct FollowEnded {};

class FollowerHost : public HeadlessHost {
  public:
    FollowerHost(LiveHost& live, PartySource& source);
    // The game's time 0 is now.
    void begin() { offset_ = live_.now_ms(); }

    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    void beeper_changed(const BeeperEvent& event) override;
    void announced(const Announcement& news) override { live_.announced(news); }
    bool keeps_records() const override { return live_.keeps_records(); }
    void file_write_begins() override { live_.file_write_begins(); }
    void file_write_ends() override { live_.file_write_ends(); }

    bool catching_up() const { return catching_up_; }

  private:
    // Takes the host's news and this device's keys, without waiting.
    void pump();
    // Until the game may be at `game_ms`: the host has passed it (`past`: strictly, for a look
    // at the keyboard then; `known`: a key of the log is due then, so the host was there) and,
    // unless catching up, real time has come to it.
    enum Reach { REACHED, PASSED, KNOWN };
    void pace_to(std::int64_t game_ms, Reach reach);

    LiveHost& live_;
    PartySource& source_;
    PartyFollow& link_;
    std::int64_t offset_ = 0; // the live host's time at the game's time 0
    bool catching_up_ = true;
    std::int64_t drawn_at_ = 0; // the live host's time of the last screen shown while catching up
};
