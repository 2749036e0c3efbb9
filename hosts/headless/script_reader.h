// Scripts and recordings read a line at a time, so that one of any length is played in the
// memory of a few lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hosts/headless/headless.h"

// The longest line a script or a recording may hold, its line feed left out. The recorder's
// lines are far shorter (an args line of eight quoted names is under 600 bytes); a longer
// line is refused, with its number, before anything of it is kept.
constexpr std::size_t SCRIPT_LINE_MAX = 4096;

// The most a script on standard input that cannot be read twice (a pipe) may hold: it is kept
// aside whole while it is checked, and a pipe that never ends would fill the disk. A game's
// keys are far less (a recording of a month of play is a few MiB); a longer one is read from
// its file with --script.
constexpr std::size_t SCRIPT_INPUT_MAX = 64 * 1024 * 1024;

// The meaning of a script's lines, one after another (the items of `load_script`).
class ScriptLines {
  public:
    // `setup`: whether clock and args lines are taken (otherwise they are errors).
    explicit ScriptLines(bool setup) : takes_setup_(setup) {}
    // One line without its line feed; `cut` when the text ended before its line feed. Each
    // key it holds goes to `key`. False with the message in `error`.
    bool line(std::string_view line, bool cut, const std::function<void(ScriptKey)>& key,
              std::string& error);
    // At the end of the text: false with the message when something it needed is missing.
    bool finish(std::string& error);

    std::int64_t end_wait_ms() const { return pending_wait_; }
    bool screen_at_end() const { return pending_screen_; }
    const ScriptSetup& setup() const { return found_; }
    int line_number() const { return line_number_; }

  private:
    bool takes_setup_;
    std::int64_t pending_wait_ = 0;
    bool pending_screen_ = false;
    int line_number_ = 0;
    bool keys_begun_ = false;
    bool recording_ = false;
    ScriptSetup found_;
};

// A script or recording read from a plain file (or standard input), checked whole before the
// game starts and then read again as the game takes its keys.
class ScriptFile {
  public:
    ScriptFile() = default;
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    ~ScriptFile();

    enum Kind {
        PLAIN_SCRIPT, // keys alone, as `load_script` without a setup
        SCRIPT,       // which may set its clock and arguments
        RECORDING,    // which must be a recording
    };
    // Reads `path` through once, or standard input when `path` is empty. False with a message
    // for a person (naming the file and the line) when it cannot be read or a line is wrong.
    // What the lines set is then in `setup()`.
    bool open(const std::string& path, Kind kind, std::string& error);
    const ScriptSetup& setup() const { return setup_; }
    // Hands its keys to `host` as the game takes them. Reading that fails meanwhile ends the
    // keys and leaves its message in `error()`.
    void feed(HeadlessHost& host);
    const std::string& error() const { return error_; }

  private:
    bool rewind();
    // The next line (without its line feed) into `line`; false at the end or at a read error.
    bool next_line(std::string_view& line, bool& cut);
    bool more_keys(HeadlessHost& host);

    int fd_ = -1;
    std::string where_; // the file, as messages name it
    std::string buffer_;
    std::size_t start_ = 0; // of the next line in buffer_
    bool at_end_ = false;   // nothing more to read into buffer_
    bool takes_setup_ = false;
    ScriptSetup setup_;
    ScriptLines lines_{false};
    std::string error_;
};
