// The page following a party: the game played on the host's key log as it comes.
#pragma once

#include <string>

#include "hosts/web/web_host.h"

// Plays the party's game to its end; returns why it stopped early, empty when it did not.
std::string play_web_follow(WebHost& web);
