// A window's key events turned into the PC's keys, by the table shared with the terminal
// (hosts/keys/today_keys.h). Typed text, an input method's composed Japanese among it, comes
// as text events and goes to the game in Shift-JIS, a character at a time (〓 for one
// Shift-JIS lacks).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/live/live_key.h"

// What the window does with a key of its own rather than giving it to the game.
enum WindowAction {
    WINDOW_ACTION_NONE,
    WINDOW_ACTION_FULL_SCREEN, // F11, Alt+Enter
    WINDOW_ACTION_REDRAW,      // Ctrl-L
    WINDOW_ACTION_SCREEN_KEY,  // F12: the key to the screen shown or hidden
};

// A key pressed: keys for the game in `keys`, or the window's own action.
WindowAction window_key_down(const SDL_Keysym& key, std::int64_t time_ms,
                             std::vector<LiveKey>& keys);

// Text typed (UTF-8): one key a character.
void window_text(const char* utf8, std::int64_t time_ms, std::vector<LiveKey>& keys);
