// Games kept so that one left unfinished can be taken up again (`q7 --resume`).
//
// Every game q7 plays is recorded as it goes into a file of its own in the user's state
// folder, `$XDG_STATE_HOME/q7/` (`~/.local/state/q7/` where that is not set), named for the
// moment it began: `q7-YYYYMMDD-HHMMSS-PID.q7rec`. A game that ends by itself takes its file
// with it; one cut off (its terminal closed, its window shut, a signal, a crash) leaves it
// there, whole up to its last key. While a q7 plays a recording it holds a lock on it, so that
// no second q7 takes up the same game meanwhile.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "hosts/record/recorder.h"

// The folder, made (as the user's alone) when `make` and it is missing. False with the reason.
bool kept_games_folder(bool make, std::string& folder, std::string& why);

// Begins keeping a new game in `folder`, locked: false with the reason in `recorder.error`.
bool keep_new_game(Recorder& recorder, const std::string& folder, std::time_t start,
                   const std::vector<std::string>& game_arguments);

// Opens the recording at `path` for writing after its end, and takes its lock: the descriptor,
// or -1 with the reason in `why` (`busy` when another q7 holds it).
int open_to_go_on(const std::string& path, bool& busy, std::string& why);

// The kept games, the one played last first.
std::vector<std::string> kept_games(const std::string& folder);

// Whether `path` names a file in `folder`.
bool is_kept_game(const std::string& folder, const std::string& path);
