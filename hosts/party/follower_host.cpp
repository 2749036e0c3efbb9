#include "hosts/party/follower_host.h"

#include <algorithm>
#include <limits>

#include "platform/beeper.h"

namespace {

// Behind the host by more than this, a follower catches up at full speed; within this it goes
// live again.
constexpr std::int64_t CATCH_UP_MS = 1000;
constexpr std::int64_t LIVE_MS = 100;
// Held by the host longer than this, the game here goes on from the present.
constexpr std::int64_t HELD_MS = 50;
// While waiting for the host, how often the screen and the keys are looked at.
constexpr int SLICE_MS = 2;
// While catching up, how often the screen is shown.
constexpr std::int64_t CATCH_UP_DRAW_MS = 100;
// Until the host's game is over, it may run on after its last key for ever.
constexpr std::int64_t NO_END = std::numeric_limits<std::int64_t>::max() / 4;

} // namespace

FollowerHost::FollowerHost(LiveHost& live, PartySource& source)
    : HeadlessHost(0), live_(live), source_(source), link_(source.follow()),
      offset_(live.now_ms()) {
    set_keep_records(false);
    set_end_wait(NO_END);
}

void FollowerHost::pump() {
    if (!source_.pump()) throw FollowEnded{};
    for (ScriptKey key; link_.take_key(key);) add_key(std::move(key));
    if (link_.ended()) set_end_wait(link_.end_wait_ms());
    // This device's keys go to the host.
    live_.read_input();
    int pc_key = 0;
    std::string bytes;
    while (live_.take_input(pc_key, bytes)) {
        ScriptKey key;
        key.pc_key = pc_key;
        key.bytes = bytes;
        source_.send_key(key);
    }
}

void FollowerHost::pace_to(std::int64_t game_ms, Reach reach) {
    bool anchor = false;
    const std::int64_t began = live_.now_ms();
    for (;;) {
        pump();
        const bool host_there =
            link_.ended() || reach == KNOWN ||
            (reach == PASSED ? link_.clock() > game_ms : link_.clock() >= game_ms);
        if (!host_there) {
            // Held by the host. The clock comes every few milliseconds, and real time runs on
            // meanwhile; only a host that stopped for a while (a key it waits for, a stall)
            // has the game here go on from the present, rather than race to make it up.
            if (live_.now_ms() - began > HELD_MS) anchor = true;
            live_.wait_live_until(live_.now_ms() + SLICE_MS);
            continue;
        }
        // How far the game here is behind the host's now, not behind where it is going: a key
        // the host waited long for is reached at once by a device that came late to the wait.
        const std::int64_t host_at =
            std::max(link_.clock(), reach == KNOWN ? game_ms : std::int64_t{0});
        const std::int64_t behind = host_at - now_ms();
        if (catching_up_ && behind <= LIVE_MS && !link_.ended()) {
            catching_up_ = false;
            anchor = true;
        }
        if (!catching_up_ && behind > CATCH_UP_MS) catching_up_ = true;
        if (catching_up_) {
            const std::int64_t now = live_.now_ms();
            if (now - drawn_at_ >= CATCH_UP_DRAW_MS) {
                drawn_at_ = now;
                live_.wait_live_until(now);
            }
            return;
        }
        if (anchor) offset_ = live_.now_ms() - game_ms;
        const std::int64_t deadline = offset_ + game_ms;
        if (live_.now_ms() >= deadline) return;
        // Short slices, so that news from the host and keys here are not kept waiting.
        live_.wait_live_until(std::min(deadline, live_.now_ms() + SLICE_MS * 5));
    }
}

void FollowerHost::wait_until(std::int64_t deadline_ms) {
    pace_to(deadline_ms, REACHED);
    HeadlessHost::wait_until(deadline_ms);
}

void FollowerHost::wait_for_key() {
    while (script_done() && !link_.ended()) {
        pump();
        if (script_done()) live_.wait_live_until(live_.now_ms() + SLICE_MS);
    }
    const std::int64_t due = next_key_due();
    if (due > now_ms()) pace_to(due, KNOWN);
    HeadlessHost::wait_for_key();
}

void FollowerHost::poll_keys() {
    pace_to(now_ms(), PASSED);
    HeadlessHost::poll_keys();
}

void FollowerHost::beeper_changed(const BeeperEvent& event) {
    // Catching up is silent: the tunes of the past are not played at full speed.
    if (catching_up_) return;
    BeeperEvent live_event = event;
    live_event.time_ms = offset_ + event.time_ms;
    live_.beeper_changed(live_event);
}
