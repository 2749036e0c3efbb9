#include "hosts/record/replay_host.h"

#include <cmath>

#include "platform/beeper.h"
#include "platform/clock.h"

ReplayHost::ReplayHost(LiveHost& live, std::time_t calendar_start, double speed)
    : HeadlessHost(calendar_start), live_(live), speed_(speed), offset_(live.now_ms()) {
    // What the game says is the live host's to hear; a record of it here would only grow.
    set_keep_speech(false);
}

// With offset_ 5000 and speed_ 2, game time 300 maps to 5000 + 150 = 5150. The division needs a
// nonzero speed_.
std::int64_t ReplayHost::live_time(std::int64_t game_ms) const {
    return offset_ + static_cast<std::int64_t>(std::llround(static_cast<double>(game_ms) / speed_));
}

void ReplayHost::stop_on_key() {
    int pc_key = 0;
    std::string bytes;
    if (live_.take_input(pc_key, bytes)) throw ReplayStopped{};
}

// Real time runs to where the game is going; a stall (a suspension, a terminal too small)
// moves the replay on from the present instead of racing.
void ReplayHost::pace_to(std::int64_t game_ms) {
    live_.wait_live_keeping_pace(live_time(game_ms), offset_);
    stop_on_key();
}

void ReplayHost::wait_until(std::int64_t deadline_ms) {
    pace_to(deadline_ms);
    HeadlessHost::wait_until(deadline_ms);
}

void ReplayHost::wait_for_key() {
    const std::int64_t due = next_key_due();
    // A key already due needs no pacing.
    if (due > now_ms()) pace_to(due);
    HeadlessHost::wait_for_key();
}

void ReplayHost::poll_keys() {
    live_.read_input();
    stop_on_key();
    HeadlessHost::poll_keys();
}

void ReplayHost::beeper_changed(const BeeperEvent& event) {
    BeeperEvent live_event = event;
    live_event.time_ms = live_time(event.time_ms);
    live_.beeper_changed(live_event);
}
