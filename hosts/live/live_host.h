// What every host that runs in real time (the terminal, the window, the page) does alike: the
// keys gathered wait in the host until the game reads or polls, and a wait that returns after
// the process was stopped does not make up the time it was stopped.
//
// Recording and replay drive a live host through its other half: the screen shown and the keys
// gathered while real time passes, and those keys taken one at a time, so that the recording
// or the replay decides when each one reaches the PC.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>

#include "hosts/live/key_feed.h"
#include "hosts/live/live_key.h"
#include "platform/clock.h"
#include "platform/host.h"

// Told of each key a player presses, as it arrives and before the game takes it: speech stops
// what it is saying, as a screen reader's does.
// The host's own speech keys go to it too, and never to the game.
struct KeyWatcher {
    virtual ~KeyWatcher() = default;
    virtual void key_pressed() = 0;
    virtual void asked(SpeechAsk) {}
};

class LiveHost : public Host {
  public:
    void watch_keys(KeyWatcher* watcher) { watcher_ = watcher; }

    // The game's own waits and looks at the keyboard: the waiting keys go to the PC.
    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    // The machine's own calendar.
    std::time_t calendar_now() override;
    // The same in milliseconds since the epoch, for a game on a clock of its own to meet.
    virtual std::int64_t calendar_ms();

    // Shows the screen and gathers keys until `deadline_ms` of the host's clock, and returns
    // the host's time then; unlike `wait_until`, the game's clock is left alone, since the
    // caller keeps it.
    virtual std::int64_t wait_live_until(std::int64_t deadline_ms) = 0;
    // The same for a host that keeps a game's clock over this one's, `offset` being this
    // host's time at the game's time 0: real time that runs more than CLOCK_MAX_BEHIND_MS past
    // the deadline (a suspension, a terminal too small, a busy machine) is not made up, the
    // offset moves on by it, and the game goes on from the present instead of racing.
    void wait_live_keeping_pace(std::int64_t deadline_ms, std::int64_t& offset) {
        const std::int64_t late = wait_live_until(deadline_ms) - deadline_ms;
        if (late > CLOCK_MAX_BEHIND_MS) offset += late;
    }
    // Shows the screen and gathers keys until one is waiting. May end the program.
    virtual void wait_for_input() = 0;
    // Gathers the keys that have come by now, without waiting.
    virtual void read_input() = 0;
    // Takes the oldest key waiting: a programmable key (1..31) or the bytes it sends. False
    // when none is waiting, or while the game is held.
    virtual bool take_input(int& pc_key, std::string& bytes);

    // Keys from elsewhere (null: none), taken with the host's own at every gathering.
    void set_key_feed(KeyFeed* feed) { feed_ = feed; }
    // What wakes this host from any thread; null for a host that cannot be woken.
    virtual HostWaker* waker() { return nullptr; }

  protected:
    // True while the game is held (a terminal too small to show it): keys wait meanwhile.
    virtual bool game_held() const { return false; }
    // The process went on after a stop: the next wait starts the game's clock afresh.
    void note_resumed() { resumed_ = true; }
    // Hands every waiting key to the PC's keyboard, oldest first.
    void deliver_keys();
    // A key from the player joins those waiting; a speech key goes to the watcher alone.
    void gathered(LiveKey key);
    // Adds the feed's keys to the waiting ones, up to `limit` waiting in all.
    void take_fed_keys(std::size_t limit) {
        if (feed_) feed_->take_keys(keys_, limit);
    }

    std::deque<LiveKey> keys_; // gathered, not yet the PC's
  private:
    KeyWatcher* watcher_ = nullptr;
    KeyFeed* feed_ = nullptr;
    bool resumed_ = false; // continued after a stop since the last wait ended
};
