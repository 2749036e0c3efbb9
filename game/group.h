// The game for two to eight players.
#pragma once

[[noreturn]] void play_group();
