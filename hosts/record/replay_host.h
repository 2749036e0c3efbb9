// A recording played again on a real-time host: the headless host's own rules hand over every
// key, so the game is the very one recorded, while the live host shows it and sounds it at the
// game's own pace (or `speed` times as fast). Any key pressed meanwhile ends the replay.
#pragma once

#include <cstdint>
#include <ctime>

#include "hosts/headless/headless.h"
#include "hosts/live/live_host.h"

// Thrown when a key is pressed during a replay.
struct ReplayStopped {};

class ReplayHost : public HeadlessHost {
  public:
    ReplayHost(LiveHost& live, std::time_t calendar_start, double speed);
    // The game's time 0 is now.
    void begin() { offset_ = live_.now_ms(); }

    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    void beeper_changed(const BeeperEvent& event) override;
    // Announcements are the live host's to show, and its records the ones kept.
    void announced(const Announcement& news) override { live_.announced(news); }
    bool keeps_records() const override { return live_.keeps_records(); }
    void file_write_begins() override { live_.file_write_begins(); }
    void file_write_ends() override { live_.file_write_ends(); }

  private:
    std::int64_t live_time(std::int64_t game_ms) const;
    void pace_to(std::int64_t game_ms);
    void stop_on_key();

    LiveHost& live_;
    double speed_;
    std::int64_t offset_ = 0; // the live host's time at the game's time 0
};
