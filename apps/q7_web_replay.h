// A recording played again in the page, as q7 --replay plays it: the recording's clock, time
// zone and arguments, its keys handed over at the game's own pace (or `speed` times as fast),
// any key the player presses ending it.
#pragma once

#include <string>

#include "hosts/web/web_host.h"

// Plays the recording at `path` on the page's host; what went wrong, for a person, or nothing.
std::string play_web_replay(WebHost& web, const std::string& path, double speed);
