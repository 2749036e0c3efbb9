#include "hosts/record/resume_host.h"

#include <algorithm>
#include <cmath>

#include "platform/beeper.h"
#include "platform/keyboard.h"

ResumeHost::ResumeHost(LiveHost& live, std::time_t calendar_start, std::time_t now)
    : HeadlessHost(calendar_start), live_(live), calendar_start_(calendar_start), now_(now) {
    // The replayed part is neither heard nor kept.
    set_keep_speech(false);
}

void ResumeHost::go_live(bool waiting_for_key) {
    const std::int64_t game_ms = HeadlessHost::now_ms();
    std::int64_t clock_ms = game_ms;
    if (waiting_for_key) {
        // The key comes no sooner than the recording's last wait allows, and the time away is
        // the game's own: its calendar catches up with the present.
        clock_ms = std::max(clock_ms, keyboard().last_taken_ms + end_wait_ms());
        if (now_ > calendar_start_)
            clock_ms = std::max(clock_ms, static_cast<std::int64_t>(now_ - calendar_start_) * 1000);
    }
    recording_.emplace(live_, calendar_start_, nullptr);
    for (Recorder* recorder : recorders_) recording_->add_recorder(recorder);
    recording_->go_on_from(game_ms, clock_ms, looked_ && looked_at_ == game_ms);
    if (on_live) on_live();
    // A tone sounding as the recording ends sounds on.
    if (beeper().on)
        recording_->beeper_changed(BeeperEvent{
            clock_ms, true, static_cast<int>(std::lround(beeper_pitch(beeper().divisor))),
            beeper().divisor});
}

std::int64_t ResumeHost::now_ms() {
    return recording_ ? recording_->now_ms() : HeadlessHost::now_ms();
}

std::time_t ResumeHost::calendar_now() {
    return recording_ ? recording_->calendar_now() : HeadlessHost::calendar_now();
}

void ResumeHost::wait_until(std::int64_t deadline_ms) {
    if (recording_)
        recording_->wait_until(deadline_ms);
    else
        HeadlessHost::wait_until(deadline_ms);
}

void ResumeHost::wait_for_key() {
    if (!recording_ && script_done()) go_live(true);
    if (recording_)
        recording_->wait_for_key();
    else
        HeadlessHost::wait_for_key();
}

void ResumeHost::poll_keys() {
    // The recording goes on past its last key for as long as the game ran on after it.
    if (!recording_ && script_done() &&
        HeadlessHost::now_ms() >= keyboard().last_taken_ms + end_wait_ms())
        go_live(false);
    if (recording_) {
        recording_->poll_keys();
        return;
    }
    const std::size_t before = keys_delivered();
    HeadlessHost::poll_keys();
    if (keys_delivered() == before) {
        looked_ = true;
        looked_at_ = HeadlessHost::now_ms();
    }
}

void ResumeHost::beeper_changed(const BeeperEvent& event) {
    if (recording_) recording_->beeper_changed(event);
}

void ResumeHost::announced(const Announcement& news) {
    if (recording_) live_.announced(news);
}
