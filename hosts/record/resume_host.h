// A game left unfinished, taken up again: its recording is played at once, unseen and unheard,
// and where it ends the game goes on live on a real-time host, recorded after what was there,
// so that the whole file plays the whole game exactly.
//
// Where the recording stops decides how the game goes on. A game that stopped while it waited
// for a key takes the time away as a long wait at that prompt, as the game allows any: its
// calendar is the present again, and the proofs it writes later carry true dates. A game that
// stopped while the ball ran (the game looks at the keyboard between moves without waiting)
// goes on from its own moment, the time away left out.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/live/live_host.h"
#include "hosts/record/recorder.h"
#include "hosts/record/recording_host.h"

class ResumeHost : public HeadlessHost {
  public:
    // `now` is the calendar of the present, the moment the game is taken up again.
    ResumeHost(LiveHost& live, std::time_t calendar_start, std::time_t now);
    // The files the live part is written to, after the recording they hold.
    void add_recorder(Recorder* recorder) { recorders_.push_back(recorder); }
    // Called once, as the game goes on live (before anything is shown or heard).
    std::function<void()> on_live;
    bool is_live() const { return recording_.has_value(); }
    RecordingHost* recording() { return recording_ ? &*recording_ : nullptr; }

    std::int64_t now_ms() override;
    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    std::time_t calendar_now() override;
    void beeper_changed(const BeeperEvent& event) override;
    void announced(const Announcement& news) override;
    bool keeps_records() const override { return live_.keeps_records(); }
    void file_write_begins() override { live_.file_write_begins(); }
    void file_write_ends() override { live_.file_write_ends(); }

  private:
    void go_live(bool waiting_for_key);

    LiveHost& live_;
    std::time_t calendar_start_;
    std::time_t now_;
    std::vector<Recorder*> recorders_;
    std::optional<RecordingHost> recording_;
    bool looked_ = false; // the replay looked at the keyboard at looked_at_ and found nothing
    std::int64_t looked_at_ = 0;
};
