// The keys a live host has gathered and not yet handed to the PC, each a programmable key
// (`pc_key` 1..31) or the bytes it sends: what every host does with them.
#pragma once

#include <string>
#include <utility>

#include "platform/keyboard.h"

// Hands every waiting key to the PC's keyboard, oldest first.
template <typename Keys>
void deliver_waiting_keys(Keys& keys) {
    for (const auto& key : keys) {
        if (key.pc_key)
            keyboard_press_pc_key(key.pc_key);
        else
            keyboard_type(key.bytes);
    }
    keys.clear();
}

// Takes the oldest waiting key; false when none is waiting.
template <typename Keys>
bool take_waiting_key(Keys& keys, int& pc_key, std::string& bytes) {
    if (keys.empty()) return false;
    pc_key = keys.front().pc_key;
    bytes = std::move(keys.front().bytes);
    keys.pop_front();
    return true;
}
