#include "hosts/record/recording_host.h"

#include <algorithm>

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

RecordingHost::RecordingHost(LiveHost& live, std::time_t calendar_start, Recorder* recorder)
    : live_(live), calendar_start_(calendar_start), offset_(live.now_ms()) {
    add_recorder(recorder);
}

void RecordingHost::add_recorder(Recorder* recorder) {
    if (recorder) recorders_.push_back(recorder);
}

void RecordingHost::go_on_from(std::int64_t game_ms, std::int64_t clock_ms, bool looked) {
    now_ = game_ms;
    offset_ = live_.now_ms() - std::max(game_ms, clock_ms);
    looked_ = looked;
    looked_at_ = game_ms;
}

std::time_t RecordingHost::calendar_now() {
    return calendar_start_ + static_cast<std::time_t>(now_ / 1000);
}

void RecordingHost::beeper_changed(const BeeperEvent& event) {
    BeeperEvent live_event = event;
    live_event.time_ms = event.time_ms + offset_;
    live_.beeper_changed(live_event);
}

void RecordingHost::wait_until(std::int64_t deadline_ms) {
    live_.wait_live_keeping_pace(deadline_ms + offset_, offset_);
    now_ = std::max(now_, deadline_ms);
    // Timed from the last byte taken: while a key's bytes are still queued, that moment is not
    // known yet.
    if (keyboard().queue.empty())
        for (Recorder* recorder : recorders_)
            recorder_time(*recorder, now_ - keyboard().last_taken_ms);
    tell_time();
}

// A key is handed over at the game's present or later, never before it, except at a look that
// found nothing, which is never at its own moment again; so every key before the present is
// out, and after a look that found nothing, every key at it too.
void RecordingHost::tell_time() {
    for (Recorder* recorder : recorders_)
        if (recorder->listener)
            recorder->listener->game_time(looked_ && looked_at_ == now_ ? now_ + 1 : now_);
}

void RecordingHost::hand_over(int pc_key, const std::string& bytes) {
    ScriptKey key;
    key.pc_key = pc_key;
    key.bytes = bytes;
    for (Recorder* recorder : recorders_)
        recorder_key(*recorder, now_ - keyboard().last_taken_ms, key);
    if (pc_key)
        keyboard_press_pc_key(pc_key);
    else
        keyboard_type(bytes);
    looked_ = false;
    tell_time();
}

void RecordingHost::wait_for_key() {
    int pc_key = 0;
    std::string bytes;
    live_.read_input();
    while (!live_.take_input(pc_key, bytes)) live_.wait_for_input();
    // The key reaches the game when it came, or at once if it was typed ahead; never at the
    // moment of an earlier look that found nothing.
    std::int64_t at = std::max(now_, live_.now_ms() - offset_);
    // A key the game waited for comes at its moment of the calendar, so that the game's
    // calendar is the present again, whatever stalls it lagged by and however long it waited
    // (the start second of a game begun in the middle of one included): the ball's generator,
    // seeded by the second at the start key, and the proofs' dates are the wall clock's.
    at = std::max(at, live_.calendar_ms() - static_cast<std::int64_t>(calendar_start_) * 1000);
    if (looked_) at = std::max(at, looked_at_ + 1);
    now_ = at;
    // The game waited for this key: it goes on from the moment the key came.
    offset_ = live_.now_ms() - now_;
    hand_over(pc_key, bytes);
}

void RecordingHost::poll_keys() {
    live_.read_input();
    int pc_key = 0;
    std::string bytes;
    if ((!looked_ || now_ > looked_at_) && live_.take_input(pc_key, bytes)) {
        hand_over(pc_key, bytes);
        return;
    }
    looked_ = true;
    looked_at_ = now_;
    tell_time();
}

void RecordingHost::game_ended() {
    // One millisecond more, so that a replay looking at the keyboard at the very end still
    // finds time left and lets the game end by itself, as it did.
    for (Recorder* recorder : recorders_)
        recorder_end(*recorder, now_ - keyboard().last_taken_ms + 1);
}
