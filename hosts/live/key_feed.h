// Keys that reach a live host from somewhere other than its own keyboard (the devices of a
// party), into the same queue as its own keys and under the same bound.
#pragma once

#include <cstddef>
#include <deque>

#include "hosts/live/live_key.h"

class KeyFeed {
  public:
    virtual ~KeyFeed() = default;
    // On the game's thread, whenever the host gathers its keys: moves the keys that have come
    // into `keys` while it holds fewer than `limit`; any more are the feed's to drop.
    virtual void take_keys(std::deque<LiveKey>& keys, std::size_t limit) = 0;
};

// Wakes a live host sleeping in a wait, from any thread, so that keys fed meanwhile are taken
// at once rather than at the wait's end.
class HostWaker {
  public:
    virtual ~HostWaker() = default;
    virtual void wake() = 0;
};
