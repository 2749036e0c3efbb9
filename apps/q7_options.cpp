/*
 * Turns q7's command line into a Q7Options and builds the texts for --help and --version. The
 * table Q7_OPTIONS drives both: read_options matches words against its rows and sets fields
 * through them, and the help prints the same rows in the same order. A setter judges one value by
 * itself; whether options go together is judged afterwards in read_q7_options, since they may come
 * in any order. A failure comes back as false with a message that main prints after "q7: ", and by
 * then the earlier options have already been stored.
 */
#include "apps/q7_options.h"

#include <cstdlib>

#include "hosts/catalogue/catalogue.h"
#include "platform/printable.h"
#include "q7_version.h"

namespace {

// An empty value does reach a setter, from --record= or a quoted empty word. It is refused because
// an empty path stands for "not given" in the later checks and in main. The message is a fragment:
// read_q7_options puts the option's name and a colon before it.
bool set_record(Q7Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs the name of the file to record into";
        return false;
    }
    o.record_path = value;
    return true;
}

bool set_transcript(Q7Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs the name of the file to write the transcript to";
        return false;
    }
    o.transcript_path = value;
    return true;
}

bool set_replay(Q7Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs the name of a recording";
        return false;
    }
    o.replay_path = value;
    return true;
}

// From a hundredth of the game's pace to a thousand times it.
bool set_speed(Q7Options& o, const std::string& value, std::string& error) {
    char* end = nullptr;
    double speed = std::strtod(value.c_str(), &end);
    // *end catches trailing text, as in "2x". The empty value needs its own test, since strtod
    // stops at once on the terminating null there. The range is written as a negated "inside" test
    // so that "nan", which fails every comparison, is refused too.
    if (value.empty() || *end || !(speed >= 0.01 && speed <= 1000)) {
        error = "needs a number from 0.01 to 1000, not '" + printable(value) + "'";
        return false;
    }
    o.speed = speed;
    o.speed_given = true;
    return true;
}

bool set_lang(Q7Options& o, const std::string& value, std::string& error) {
    const TextForm* form = nullptr;
    // The lookup only checks the language here and fills the message when it fails. The form found
    // is dropped: the name is stored, and main looks it up again.
    if (!text_form_for_language(value, form, error)) return false;
    o.lang = value;
    return true;
}

// --resume alone is the last game kept; --resume=FILE, or the one word after it, a recording.
bool set_resume(Q7Options& o, const std::string& value, std::string& error) {
    // A path left empty is valid here, so the flag, not the path, shows that the option was
    // already seen.
    if (o.resume) {
        error = "is given twice";
        return false;
    }
    o.resume = true;
    o.resume_path = value;
    return true;
}

bool set_party(Q7Options& o, const std::string& value, std::string& error) {
    o.party = true;
    // --party alone, or --party= with nothing after it, hosts a party and leaves party_port as it
    // was.
    if (value.empty()) return true;
    char* end = nullptr;
    const long port = std::strtol(value.c_str(), &end, 10);
    // strtol would skip leading spaces and take a sign, so the first character must be a digit:
    // "+80" is refused, "8080" passes. A number too big for a long comes back as LONG_MAX and
    // fails the upper bound.
    if (*end || value[0] < '0' || value[0] > '9' || port < 1 || port > 65535) {
        error = "needs a port from 1 to 65535, not '" + printable(value) + "'";
        return false;
    }
    o.party_port = static_cast<int>(port);
    return true;
}

bool set_party_address(Q7Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs an address such as 0.0.0.0";
        return false;
    }
    o.party_address = value;
    return true;
}

bool set_party_keys(Q7Options& o, const std::string& value, std::string& error) {
    if (value == "shared")
        o.party_keys_shared = true;
    else if (value != "turns") {
        error = "is 'turns' or 'shared', not '" + printable(value) + "'";
        return false;
    }
    return true;
}

bool set_join(Q7Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs the party's address, such as 127.0.0.1:8080";
        return false;
    }
    o.join_address = value;
    return true;
}

} // namespace

// Used twice: at the end of --help, and by main after the game's usage text when --speak was
// given.
const char* const Q7_SPEECH_KEYS_TEXT =
    "Keys of the speech, never the game's (terminal and window, with --speak):\n"
    "  Ctrl-R  say the last thing again     Ctrl-P  step back to the one before\n"
    "  Ctrl-T  tell the state now: money, bets, whose turn, last result, prompt\n"
    "  Ctrl-V  say the screen's hints as they appear, or stop (on and off)\n"
    "  any other key cuts what is being said\n";

// After the help text come the setter, the flag, the text field and value_optional. A switch has
// no setter and names its flag; --resume and --party pass two nullptrs to reach value_optional.
// Each row needs a help text, because q7_options_help appends it without a null check.
const Q7Option Q7_OPTIONS[] = {
    {"--window", nullptr, "play in a window (the default without a terminal)", nullptr,
     &Q7Options::window},
    {"--aspect", nullptr, "in the window, stretch the screen to the monitor's 4:3", nullptr,
     &Q7Options::aspect},
    {"--speak", nullptr, "say what the game says through the desktop's speech service", nullptr,
     &Q7Options::speak},
    {"--lang", "LANG",
     "show (and with --speak, say) the game in LANG beside its Japanese: en; Q7_LANG too",
     set_lang},
    {"--transcript", "FILE", "write what the game says, with its times, to FILE at the end",
     set_transcript},
    {"--record", "FILE", "keep the game as a recording that q7-sim plays again exactly",
     set_record},
    {"--replay", "FILE", "show a recording at the game's own pace; any key ends it", set_replay},
    {"--resume", "FILE",
     "go on live with the last game left unfinished, or with the recording FILE", set_resume,
     nullptr, nullptr, true},
    {"--speed", "N", "with --replay: N times as fast", set_speed},
    {"--party", "PORT", "let other devices join the game (--party=PORT: on that port)", set_party,
     nullptr, nullptr, true},
    {"--party-address", "ADDR", "with --party: listen on ADDR (0.0.0.0: the whole network)",
     set_party_address},
    {"--party-keys", "RULE", "with --party: 'turns' (the default) or 'shared' keys",
     set_party_keys},
    {"--join", "ADDRESS", "follow and play in the party at ADDRESS (HOST:PORT)", set_join},
    {"--help", nullptr, "print these options and exit", nullptr, &Q7Options::help},
    {"--version", nullptr, "print the version and exit", nullptr, &Q7Options::version},
};
const int Q7_OPTION_COUNT = static_cast<int>(sizeof Q7_OPTIONS / sizeof Q7_OPTIONS[0]);

bool read_q7_options(int argc, const char* const* argv, Q7Options& options, std::string& error) {
    OptionError fault;
    if (!read_options(argc, argv, Q7_OPTIONS, static_cast<std::size_t>(Q7_OPTION_COUNT), options,
                      options.game_arguments, fault)) {
        // What the user typed is quoted as q7-sim quotes it: no byte of it can steer the
        // terminal the message is read on.
        const std::string name = printable(fault.name);
        switch (fault.fault) {
        case OPTION_UNKNOWN:
            // The name stops at the '=', the word does not: for --foo=1 the message names --foo
            // but suggests q7 -- --foo=1.
            error = "unknown option " + name + " (q7 --help lists them; q7 -- " +
                    printable(fault.word) + " gives it to the game)";
            break;
        // value_name is not null here: the reader raises this fault only for a row that has one.
        case OPTION_NEEDS_VALUE: error = name + " needs " + fault.value_name; break;
        case OPTION_TAKES_NO_VALUE: error = name + " takes no value"; break;
        case OPTION_REFUSED: error = name + ": " + fault.why; break;
        }
        return false;
    }
    if (options.resume) {
        const char* other = !options.replay_path.empty()    ? "--replay"
                            : !options.record_path.empty()  ? "--record"
                            : options.party                 ? "--party"
                            : !options.join_address.empty() ? "--join"
                                                            : nullptr;
        if (other) {
            error = std::string("--resume and ") + other + " do not go together";
            return false;
        }
        // The recording holds the game's arguments; the one word after it names the recording.
        const std::size_t named = options.resume_path.empty() ? 0 : 1;
        // For "--resume game.rec" the reader leaves the path empty and game.rec becomes the first
        // game argument: 1 + 0 passes, and the word is moved into resume_path below.
        // "--resume=a.rec b" counts 1 + 1 and is refused. So is "--resume game.rec --speak", since
        // options end at the first plain word.
        if (options.game_arguments.size() + named > 1) {
            error = "--resume takes one recording at most, and the game's arguments from it";
            return false;
        }
        if (!options.game_arguments.empty()) options.resume_path = options.game_arguments[0];
        options.game_arguments.clear();
        // A separate flag tells that --speed was typed, even if its value equals the default.
        if (options.speed_given) {
            error = "--speed goes with --replay";
            return false;
        }
        return true;
    }
    if (!options.replay_path.empty()) {
        if (!options.record_path.empty()) {
            error = "--record and --replay do not go together";
            return false;
        }
        if (!options.game_arguments.empty()) {
            error = "--replay takes the game's arguments from the recording";
            return false;
        }
    } else if (options.speed_given) {
        error = "--speed goes with --replay";
        return false;
    }
    if (!options.party && (!options.party_address.empty() || options.party_keys_shared)) {
        error = "--party-address and --party-keys go with --party";
        return false;
    }
    if (options.party && !options.replay_path.empty()) {
        error = "--party and --replay do not go together";
        return false;
    }
    // Main takes the game's arguments from the party's setup, so a name typed here would be lost.
    if (!options.join_address.empty() &&
        (options.party || !options.replay_path.empty() || !options.record_path.empty() ||
         !options.game_arguments.empty())) {
        error = "--join takes the game from the party: no --party, --replay, --record or game "
                "arguments with it";
        return false;
    }
    return true;
}

namespace {

// Shows how the value must be typed: --party[=PORT] where it may be left out, --record FILE where
// it may not.
std::string value_in_help(const Q7Option& row) {
    if (!row.value_name) return "";
    if (row.value_optional) return std::string("[=") + row.value_name + "]";
    return std::string(" ") + row.value_name;
}

} // namespace

std::string q7_options_help() {
    std::string text = "usage: q7 [OPTIONS] [--] [GAME ARGUMENTS...]\n"
                       "Roulette for one to eight players at one keyboard.\n"
                       "\n"
                       "Game arguments: none (one player), NAME, N (2-8 players), NAME NAME ...;\n"
                       "q7 ? shows the game's own usage text. Options come first; -- ends them.\n"
                       "\n"
                       "Options:\n";
    // The first pass finds the widest left column, the second pads to it. The widest is
    // "--party-address ADDR" with 20 characters, so "--window" with 8 gets 20 - 8 + 2 = 14 spaces.
    // As width is never below left.size(), the unsigned subtraction cannot wrap.
    std::string::size_type width = 0;
    for (int i = 0; i < Q7_OPTION_COUNT; ++i) {
        std::string left = Q7_OPTIONS[i].name;
        left += value_in_help(Q7_OPTIONS[i]);
        if (left.size() > width) width = left.size();
    }
    for (int i = 0; i < Q7_OPTION_COUNT; ++i) {
        std::string left = Q7_OPTIONS[i].name;
        left += value_in_help(Q7_OPTIONS[i]);
        text += "  " + left + std::string(width - left.size() + 2, ' ') + Q7_OPTIONS[i].help + "\n";
    }
    return text + "\n" + Q7_SPEECH_KEYS_TEXT;
}

std::string q7_version_text() {
    return std::string("q7 ") + Q7_VERSION + "\n";
}
