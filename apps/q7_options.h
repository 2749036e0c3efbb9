// The command line of q7 before the game's own arguments.
//
//   q7 [OPTIONS] [--] [GAME ARGUMENTS...]
//
// Options come first (apps/option_reader.h has the rule). Each option is one row of
// `Q7_OPTIONS`: adding one is adding a field to `Q7Options` and a row to the table.
#pragma once

#include <string>
#include <vector>

#include "apps/option_reader.h"

struct Q7Options {
    bool window = false;     // play in a window instead of the terminal
    bool aspect = false;     // stretch the window to the monitor's 4:3
    bool speak = false;      // say the utterances through the desktop's speech service
    std::string lang;        // a language beside the game's own ("en"); empty: Q7_LANG's
    bool help = false;       // print the options and stop
    bool version = false;    // print the version and stop
    std::string record_path; // keep the game as a recording in this file
    std::string transcript_path; // write every utterance, with its time, to this file
    std::string replay_path; // show this recording instead of playing
    bool resume = false;     // go on with a game left unfinished...
    std::string resume_path; // ...this recording, or the one played last of the kept games
    double speed = 1;        // a replay this many times as fast
    bool speed_given = false;
    bool party = false;                      // serve the game to other devices
    int party_port = 0;                      // 0: one the system picks
    std::string party_address;               // empty: 127.0.0.1
    bool party_keys_shared = false;          // every seat's keys at any time
    std::string join_address;                // follow a party at this address
    std::vector<std::string> game_arguments; // as given, in the locale's encoding (UTF-8)
};

using Q7Option = OptionRow<Q7Options>;

extern const Q7Option Q7_OPTIONS[];
extern const int Q7_OPTION_COUNT;

// Reads argv[1..argc-1]. On a bad option, returns false with the message (without "q7: ").
bool read_q7_options(int argc, const char* const* argv, Q7Options& options, std::string& error);

// The keys of the speech, as `q7 --help` ends, and after the usage text of a spoken `q7 ?`.
extern const char* const Q7_SPEECH_KEYS_TEXT;

// The text of `q7 --help`.
std::string q7_options_help();

// The text of `q7 --version`.
std::string q7_version_text();
