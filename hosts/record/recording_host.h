// A real-time host seen by the game as the headless host would be, so that what it records
// plays again exactly.
//
// The game's time here is logical, as on the headless host: it moves to each deadline the game
// waits for and to the moment a key is handed over, and nowhere else; the calendar is the start
// plus that time. Underneath, the live host waits in real time, shows the screen and gathers
// keys. A key the game waited for comes no sooner than the calendar's present (the live host's
// calendar less the start): at every such key the game's calendar is the wall clock's again.
// A key goes to the PC only when the game asks for one and the PC's queue is empty, one
// key at a time, as the headless host hands out scripted keys; and never at a look at the
// keyboard made at the same moment of the game as an earlier look that found nothing, since a
// replay would have handed it over at that earlier look. Real time that runs more than
// CLOCK_MAX_BEHIND_MS ahead of the game's (a suspension, a terminal too small to play in, a
// machine too busy) is not made up: the game goes on from the present instead of racing.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "hosts/live/live_host.h"
#include "hosts/record/recorder.h"

class RecordingHost : public Host {
  public:
    // `recorder` may be null: the game is then played exactly so, but not kept.
    RecordingHost(LiveHost& live, std::time_t calendar_start, Recorder* recorder);
    // One more file that keeps the game, line for line as the first.
    void add_recorder(Recorder* recorder);
    // A game played so far without this host (a recording replayed) goes on from the game's
    // time `game_ms`; the live clock stands at the game's `clock_ms` (later, when the time
    // away is a pause the game is waiting in). `looked`: the game has already looked at the
    // keyboard at `game_ms` and found nothing.
    void go_on_from(std::int64_t game_ms, std::int64_t clock_ms, bool looked);

    std::int64_t now_ms() override { return now_; }
    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    std::time_t calendar_now() override;
    void beeper_changed(const BeeperEvent& event) override;
    // Announcements are the live host's to show, and its records the ones kept.
    void announced(const Announcement& news) override { live_.announced(news); }
    bool keeps_records() const override { return live_.keeps_records(); }
    void file_write_begins() override { live_.file_write_begins(); }
    void file_write_ends() override { live_.file_write_ends(); }

    // The game has ended by itself: the recording says how long it ran on after its last key.
    void game_ended();

  private:
    void hand_over(int pc_key, const std::string& bytes);
    void tell_time();

    LiveHost& live_;
    std::time_t calendar_start_;
    std::vector<Recorder*> recorders_;
    std::int64_t now_ = 0;    // the game's time
    std::int64_t offset_ = 0; // the live host's time at the game's time 0
    bool looked_ = false;     // the game has looked at the keyboard since the last hand-over
    std::int64_t looked_at_ = 0;
};
