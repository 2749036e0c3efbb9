// The headless host: the emulated PC on a virtual clock, with keys from a script.
//
// Every wait passes at once; the calendar starts at a given local time and moves with the
// game's own waits. Tests, q7-sim and the fuzzer run the real game on it and read the screen,
// the beeper timeline and the announcements it leaves.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/live/end_signals.h"
#include "platform/host.h"
#include "platform/speech.h"

// Thrown when the game asks for a key and the script has none left to give.
struct ScriptEnded {};

struct ScriptKey {
    std::string bytes;          // what the key sends, unless it is a programmable key
    int pc_key = 0;             // 1..31: a programmable key, sending its definition in force
    std::int64_t wait_ms = 0;   // arrives this long after the game took the key before it
    bool screen_before = false; // show the screen just before the game takes this key
};

class HeadlessHost;
// Every key of the script `host` hands over, with the wait before each, as a game that does
// nothing but take keys would take them: the PC reset first, no host under it afterwards.
std::vector<ScriptKey> keys_handed_over(HeadlessHost& host);

class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(std::time_t calendar_start);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    void add_key(ScriptKey key) { script_.push_back(std::move(key)); }
    void set_calendar_start(std::time_t start) { calendar_start_ = start; }
    void add_bytes(std::string_view bytes, std::int64_t wait_ms = 0);
    void add_pc_key(int key_number, std::int64_t wait_ms = 0);
    // The game runs on this long after the last key was taken before a look ends the run.
    void set_end_wait(std::int64_t ms) { end_wait_ms_ = ms; }
    std::int64_t end_wait_ms() const { return end_wait_ms_; }
    // Keys that come as the game goes rather than all at once: whenever the keys added so far
    // have all been handed over, `more` is asked to add the next ones (and, at the end, to set
    // the end wait); it returns false once it has no more. The keys handed over are let go.
    void set_key_source(std::function<bool()> more);
    // Called with the virtual time whenever a key marked `screen_before` is about to be taken.
    std::function<void(std::int64_t)> on_screen;

    // Called whenever the game asks for a key (waiting or only looking): a place to check
    // what must hold between any two keys.
    std::function<void()> on_key_request;
    // The run ends (as if the keys ran out) once virtual time passes this; 0 for no limit.
    void set_time_limit(std::int64_t ms) { time_limit_ms_ = ms; }

    // Called with each key as it is handed to the PC, at the moment it is: the place to record
    // a run.
    std::function<void(const ScriptKey&)> on_deliver;

    bool script_done() const { return next_ >= script_.size(); }
    // When the next key arrives, in virtual time; -1 when the script has no key left.
    std::int64_t next_key_due() const;
    std::size_t keys_delivered() const { return let_go_ + next_; }

    // Records kept for reading after the game (the beeper's timeline, the announcements), as
    // tests want them; off, the PC keeps nothing, as on the real hosts.
    // The utterances are one of those records.
    void set_keep_records(bool keep) {
        keep_records_ = keep;
        set_keep_speech(keep);
    }
    bool keeps_records() const override { return keep_records_; }

    // Every utterance heard while this host lives, unless told not to listen (then the PC does
    // no work for speech at all).
    void set_keep_speech(bool keep);
    std::vector<Utterance>& utterances() { return speech_.utterances; }

    std::int64_t now_ms() override { return now_; }
    void wait_until(std::int64_t deadline_ms) override;
    void wait_for_key() override;
    void poll_keys() override;
    std::time_t calendar_now() override;
    // A tool on this host (q7-sim) ends on Ctrl-C like any program: the end waits while a
    // proof file is being written.
    void file_write_begins() override;
    void file_write_ends() override;

  private:
    void deliver();
    void top_up();
    std::vector<ScriptKey> script_;
    std::size_t next_ = 0;
    std::size_t let_go_ = 0; // keys handed over and dropped from script_
    std::function<bool()> more_keys_;
    void check_limit();
    std::int64_t end_wait_ms_ = 0;
    std::int64_t time_limit_ms_ = 0;
    std::int64_t now_ = 0;
    bool keep_records_ = true;
    SpeechRecord speech_;
    std::time_t calendar_start_;
    std::optional<HeldSignals> writing_;
};

// Local calendar time from "YYYY-MM-DD HH:MM:SS"; false when the text is not such a time.
bool parse_calendar(std::string_view text, std::time_t& result);
// The same with an optional "+HHMM" or "-HHMM" ("+HHMMSS" for an offset with seconds) after it:
// the time is then read in that offset from UTC, whatever this machine's time zone, and
// `offset_s` (east of UTC) is set. After the offset may come the name of the time zone whose
// rules gave it, into `zone` if given; a name that is not of the zone database's form is
// refused, and `zone_refused` then says so.
bool parse_calendar_offset(std::string_view text, std::time_t& result, bool& has_offset,
                           int& offset_s, std::string* zone = nullptr,
                           bool* zone_refused = nullptr);
// "YYYY-MM-DD HH:MM:SS +HHMM ZONE": the local time of `when`, its exact offset from UTC, and
// the name of the time zone this process reads local time in, where it is known.
std::string calendar_text(std::time_t when);
// The name of the time-zone rules this process reads local time by: TZ's (a zone's name or a
// POSIX rule), or the system's zone (/etc/localtime, /etc/timezone); empty when not known or
// not a plain name.
std::string local_zone_name();
// A zone's name fit to be taken from a file and handed to the C library: of the zone
// database's form ("Asia/Tokyo", "Etc/GMT+9", "UTC"), at most ZONE_NAME_MAX bytes.
constexpr std::size_t ZONE_NAME_MAX = 64;
bool safe_zone_name(std::string_view name);
// From here on this process reads local time at a fixed offset from UTC (east), as the
// machine did where a recording was made, so that its dates come out the same.
void use_utc_offset(int offset_s);
// From here on this process reads local time by the rules of the zone `zone`, summer time
// and all, when this machine knows that zone (it gives `offset_s` at `when`); otherwise, or
// without a name, at the fixed offset. False when a zone was named but is not known here.
bool use_recorded_zone(const std::string& zone, std::time_t when, int offset_s);

// A script's wait line holds at most a day; a longer pause takes several.
constexpr std::int64_t WAIT_LINE_MAX_MS = 86'400'000;

// What a script says about its own run, before its first key. A recording starts with these
// lines, so that it plays into the very game it was made from.
struct ScriptSetup {
    bool recording = false; // begins with RECORDING_MARK and a version
    std::string version;    // the version that line names
    bool has_clock = false;
    std::time_t clock = 0;
    bool has_offset = false;
    int offset_s = 0; // east of UTC
    std::string zone; // the time zone's name, where the recording knew it
    bool has_args = false;
    std::vector<std::string> args; // the game's arguments, UTF-8 as written
};
// A recording's first line: this, then the version of the program that made it.
constexpr std::string_view RECORDING_MARK = "# recorded by q7 ";

// The key script, one item a line (blank lines and lines starting with '#' are skipped):
//   key NAME   one key: a printable character, a name (ESC ENTER SPACE BS TAB HELP PERIOD UP
//              DOWN LEFT RIGHT HOME SHIFT+HOME ROLLUP ROLLDOWN INS DEL F1..F10
//              SHIFT+F1..SHIFT+F10), 0xNN for a raw byte, or 0xNNNN... for one key that sends
//              several bytes at once
//   type TEXT  every character of TEXT (UTF-8) as a key, full-width ones as two Shift-JIS bytes
//   wait MS    the next key arrives MS virtual milliseconds after the one before was taken
//   screen     show the screen just before the game takes the next key (or at the end)
// and, before the first of those, at most once each:
//   clock YYYY-MM-DD HH:MM:SS [+HHMM[SS] [ZONE]]   the calendar at the start, with its offset
//              from UTC and the name of the time zone whose rules the game's clock follows
//   args WORD...   the game's arguments; a word with a blank, a quote, a backslash or a control
//                  character is written in double quotes, with \" \\ and \xNN inside
// A recording begins with the line RECORDING_MARK VERSION, ends every line with a line feed and
// sets its clock and arguments; one made by another version is refused, since the same keys
// may play a different game there.
// Returns false with a message naming the line when a line cannot be read. `screen_at_end` is
// set when the script ends with a `screen` item. Without `setup`, a clock or args line is an
// error: nothing would honour it.
bool load_script(std::string_view text, HeadlessHost& host, std::string& error,
                 bool* screen_at_end = nullptr, ScriptSetup* setup = nullptr);

// The script lines that give back exactly what a host handed over: `key` or `type` for one
// key, `args` for the game's arguments.
std::string script_key_line(const ScriptKey& key);
std::string script_args_line(const std::vector<std::string>& args);

// Runs `game` on a freshly reset PC with `host` under it. Returns the exit status the game
// ended with, 3 when the script ran out, 0 when `game` returned by itself.
int run_headless(Host& host, const std::function<void()>& game);
