// The headless host: the emulated PC on a virtual clock, with keys from a script.
//
// Every wait passes at once; the calendar starts at a given local time and moves with the
// game's own waits. Tests, q7-sim and the fuzzer run the real game on it and read the screen,
// the beeper timeline and the announcements it leaves.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// Thrown when the game asks for a key and the script has none left to give.
struct ScriptEnded {};

struct ScriptKey {
    std::string bytes;          // what the key sends, unless it is a programmable key
    int pc_key = 0;             // 1..31: a programmable key, sending its definition in force
    int wait_ms = 0;            // arrives this long after the game took the key before it
    bool screen_before = false; // show the screen just before the game takes this key
};

class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(std::time_t calendar_start);

    void add_key(ScriptKey key) { script_.push_back(std::move(key)); }
    void add_bytes(std::string_view bytes, int wait_ms = 0);
    void add_pc_key(int key_number, int wait_ms = 0);
    // The game runs on this long after the last key was taken before a look ends the run.
    void set_end_wait(int ms) { end_wait_ms_ = ms; }
    // Called with the virtual time whenever a key marked `screen_before` is about to be taken.
    std::function<void(std::int64_t)> on_screen;

    // Called whenever the game asks for a key (waiting or only looking): a place to check
    // what must hold between any two keys.
    std::function<void()> on_key_request;
    // The run ends (as if the keys ran out) once virtual time passes this; 0 for no limit.
    void set_time_limit(std::int64_t ms) { time_limit_ms_ = ms; }

    bool script_done() const { return next_ >= script_.size(); }
    std::size_t keys_delivered() const { return next_; }

    std::int64_t now_ms() override { return now_; }
    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    std::time_t calendar_now() override;

  private:
    void deliver();
    std::vector<ScriptKey> script_;
    std::size_t next_ = 0;
    void check_limit();
    int end_wait_ms_ = 0;
    std::int64_t time_limit_ms_ = 0;
    std::int64_t now_ = 0;
    std::time_t calendar_start_;
};

// Local calendar time from "YYYY-MM-DD HH:MM:SS"; false when the text is not such a time.
bool parse_calendar(std::string_view text, std::time_t& result);

// The key script, one item a line (blank lines and lines starting with '#' are skipped):
//   key NAME   one key: a printable character, a name (ESC ENTER SPACE BS TAB HELP PERIOD UP
//              DOWN LEFT RIGHT HOME SHIFT+HOME ROLLUP ROLLDOWN INS DEL F1..F10
//              SHIFT+F1..SHIFT+F10) or 0xNN for a raw byte
//   type TEXT  every character of TEXT (UTF-8) as a key, full-width ones as two Shift-JIS bytes
//   wait MS    the next key arrives MS virtual milliseconds after the one before was taken
//   screen     show the screen just before the game takes the next key (or at the end)
// Returns false with a message naming the line when a line cannot be read.
// `screen_at_end` is set when the script ends with a `screen` item.
bool load_script(std::string_view text, HeadlessHost& host, std::string& error,
                 bool* screen_at_end = nullptr);

// Runs `game` on a freshly reset PC with `host` under it. Returns the exit status the game
// ended with, 3 when the script ran out, 0 when `game` returned by itself.
int run_headless(HeadlessHost& host, const std::function<void()>& game);
