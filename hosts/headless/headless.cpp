/*
 * Runs a game on a virtual clock without sleeping: a wait moves now_ straight to its deadline, and
 * a wait for a key moves it to that key's arrival. Waiting and polling both hand keys over through
 * deliver, which then lets top_up fetch more from the key source once the script is used up. A run
 * that is out of keys or past its time limit ends by throwing ScriptEnded through the game, which
 * run_headless turns into status 3.
 */
#include "hosts/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc.h"

HeadlessHost::HeadlessHost(std::time_t calendar_start) : calendar_start_(calendar_start) {
    speech_subscribe(&speech_);
}

HeadlessHost::~HeadlessHost() {
    speech_unsubscribe(&speech_);
}

void HeadlessHost::set_keep_speech(bool keep) {
    if (keep)
        speech_subscribe(&speech_);
    else
        speech_unsubscribe(&speech_);
}

void HeadlessHost::add_bytes(std::string_view bytes, std::int64_t wait_ms) {
    ScriptKey key;
    key.bytes = std::string(bytes);
    key.wait_ms = wait_ms;
    script_.push_back(std::move(key));
}

void HeadlessHost::add_pc_key(int key_number, std::int64_t wait_ms) {
    ScriptKey key;
    key.pc_key = key_number;
    key.wait_ms = wait_ms;
    script_.push_back(std::move(key));
}

void HeadlessHost::check_limit() {
    if (time_limit_ms_ > 0 && now_ > time_limit_ms_) throw ScriptEnded{};
}

void HeadlessHost::wait_until(std::int64_t deadline_ms) {
    now_ = std::max(now_, deadline_ms);
    check_limit();
}

std::time_t HeadlessHost::calendar_now() {
    return calendar_start_ + static_cast<std::time_t>(now_ / 1000);
}

void HeadlessHost::file_write_begins() {
    writing_.emplace();
}

void HeadlessHost::file_write_ends() {
    writing_.reset();
}

// The wait counts from when the game took the key before, not from its delivery: taken at 1000
// with wait_ms 250, the next is due at 1250.
std::int64_t HeadlessHost::next_key_due() const {
    return script_done() ? -1 : keyboard().last_taken_ms + script_[next_].wait_ms;
}

void HeadlessHost::set_key_source(std::function<bool()> more) {
    more_keys_ = std::move(more);
    top_up();
}

void HeadlessHost::top_up() {
    // Loops because a source may return true without adding a key. Keys added by a call that
    // returns false are still played.
    while (more_keys_ && next_ >= script_.size()) {
        let_go_ += script_.size();
        script_.clear();
        next_ = 0;
        if (!more_keys_()) more_keys_ = nullptr;
    }
}

void HeadlessHost::deliver() {
    // This reference points into script_, which top_up clears, so top_up has to come after the
    // last use of the key.
    const ScriptKey& key = script_[next_++];
    if (key.screen_before && on_screen) on_screen(now_);
    if (on_deliver) on_deliver(key);
    if (key.pc_key)
        keyboard_press_pc_key(key.pc_key);
    else
        keyboard_type(key.bytes);
    top_up();
}

void HeadlessHost::wait_for_key() {
    if (on_key_request) on_key_request();
    if (script_done()) throw ScriptEnded{};
    std::int64_t arrival = keyboard().last_taken_ms + script_[next_].wait_ms;
    now_ = std::max(now_, arrival);
    deliver();
}

void HeadlessHost::poll_keys() {
    if (on_key_request) on_key_request();
    check_limit();
    if (script_done()) {
        // With the last key taken at 5000 and an end wait of 2000, a look at 6999 returns without
        // a key and one at 7000 ends the run.
        if (now_ >= keyboard().last_taken_ms + end_wait_ms_) throw ScriptEnded{};
        return;
    }
    if (keyboard().last_taken_ms + script_[next_].wait_ms <= now_) deliver();
}

int run_headless(Host& host, const std::function<void()>& game) {
    pc_reset();
    set_host(&host);
    int status = 0;
    try {
        game();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const ScriptEnded&) {
        status = 3;
    }
    // Text written after the last wait is heard too.
    speech_cut();
    return status;
}

std::vector<ScriptKey> keys_handed_over(HeadlessHost& host) {
    std::vector<ScriptKey> keys;
    host.on_deliver = [&keys](const ScriptKey& key) { keys.push_back(key); };
    pc_reset();
    set_host(&host);
    try {
        for (;;) {
            host.wait_for_key();
            keyboard().queue.clear();
        }
    } catch (const ScriptEnded&) {
    }
    set_host(nullptr);
    // The callback refers to the local `keys`, so it must not outlive this call.
    host.on_deliver = nullptr;
    return keys;
}
