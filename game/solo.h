// The one-player game: round after round until the money is gone or the player quits.
#pragma once

[[noreturn]] void play_solo();
