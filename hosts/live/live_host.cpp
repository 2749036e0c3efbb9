#include "hosts/live/live_host.h"

#include <chrono>
#include <utility>

#include "platform/clock.h"
#include "platform/keyboard.h"

// The deadline is on the grid (see platform/clock.h): a late return here is made up by the
// waits that follow, unless the game stopped.
void LiveHost::wait_until(std::int64_t deadline_ms) {
    const std::int64_t now = wait_live_until(deadline_ms);
    // Back from a stop: the time it was stopped is not made up.
    if (resumed_) clock_reanchor(now);
    resumed_ = false;
}

std::time_t LiveHost::calendar_now() {
    return std::time(nullptr);
}

std::int64_t LiveHost::calendar_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void LiveHost::wait_for_key() {
    wait_for_input();
    deliver_keys();
}

void LiveHost::poll_keys() {
    read_input();
    if (!game_held()) deliver_keys();
}

bool LiveHost::take_input(int& pc_key, std::string& bytes) {
    if (game_held() || keys_.empty()) return false;
    pc_key = keys_.front().pc_key;
    bytes = std::move(keys_.front().bytes);
    keys_.pop_front();
    return true;
}

void LiveHost::gathered(LiveKey key) {
    if (key.ask != SpeechAsk::none) {
        if (watcher_) watcher_->asked(key.ask);
        return;
    }
    if (watcher_) watcher_->key_pressed();
    keys_.push_back(std::move(key));
}

void LiveHost::deliver_keys() {
    for (const LiveKey& key : keys_) {
        if (key.pc_key)
            keyboard_press_pc_key(key.pc_key);
        else
            keyboard_type(key.bytes);
    }
    keys_.clear();
}
