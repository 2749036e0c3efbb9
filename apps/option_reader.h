// How q7 and q7-sim read their options: one table of rows a program, one rule for all.
//
// Options come first; "--", or the first word that does not begin with "--", starts the
// game's arguments, so a player called "--window" is `q7 -- --window`. An option that takes a
// value takes it as --name=VALUE or as the next word (--name VALUE), one whose value may be
// left out only as --name=VALUE; a switch takes none.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

template <typename Options>
struct OptionRow {
    const char* name;       // "--record"
    const char* value_name; // nullptr for a switch; "FILE" for an option with a value
    const char* help;       // one line for a list of the options (nullptr: none)
    // Sets the option; for an option with a value, returns false (and says why) when the
    // value will not do. Without it, the option sets `flag` (a switch) or `text` (its value).
    bool (*apply)(Options& options, const std::string& value, std::string& why) = nullptr;
    bool Options::*flag = nullptr;
    std::string Options::*text = nullptr;
    // A value only as --name=VALUE; --name alone is the option without one (VALUE empty).
    bool value_optional = false;
};

// What went wrong with the options, for each program to say in its own words.
enum OptionFault { OPTION_UNKNOWN, OPTION_NEEDS_VALUE, OPTION_TAKES_NO_VALUE, OPTION_REFUSED };
struct OptionError {
    OptionFault fault = OPTION_UNKNOWN;
    std::string name; // the option as named, without its value
    std::string word; // the whole word it came in
    const char* value_name = nullptr;
    std::string why; // OPTION_REFUSED: what the row said of the value
};

// Reads argv[1..argc-1] into `options` by `rows`; the game's arguments go to `rest`.
template <typename Options>
bool read_options(int argc, const char* const* argv, const OptionRow<Options>* rows,
                  std::size_t row_count, Options& options, std::vector<std::string>& rest,
                  OptionError& error) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            ++i;
            break;
        }
        if (word.compare(0, 2, "--") != 0) break;
        std::string name = word, value;
        const std::string::size_type eq = word.find('=');
        if (eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        const OptionRow<Options>* row = nullptr;
        for (std::size_t r = 0; r < row_count && !row; ++r)
            if (name == rows[r].name) row = &rows[r];
        error.name = name;
        error.word = word;
        if (!row) {
            error.fault = OPTION_UNKNOWN;
            return false;
        }
        error.value_name = row->value_name;
        if (row->value_name && eq == std::string::npos && !row->value_optional) {
            if (i + 1 >= argc) {
                error.fault = OPTION_NEEDS_VALUE;
                return false;
            }
            value = argv[++i];
        } else if (!row->value_name && eq != std::string::npos) {
            error.fault = OPTION_TAKES_NO_VALUE;
            return false;
        }
        if (row->apply && !row->apply(options, value, error.why)) {
            error.fault = OPTION_REFUSED;
            return false;
        }
        if (row->flag) options.*(row->flag) = true;
        if (row->text) options.*(row->text) = value;
    }
    for (; i < argc; ++i) rest.emplace_back(argv[i]);
    return true;
}

// "[--clock 'YYYY-MM-DD HH:MM:SS'] [--trace] ...": every row, as a usage line names them.
template <typename Options>
std::string options_in_brackets(const OptionRow<Options>* rows, std::size_t row_count) {
    std::string text;
    for (std::size_t r = 0; r < row_count; ++r) {
        const OptionRow<Options>& row = rows[r];
        text += std::string(text.empty() ? "[" : " [") + row.name;
        if (row.value_name) text += std::string(" ") + row.value_name;
        text += "]";
    }
    return text;
}
