// The terminal host: the emulated PC shown in a real terminal (UTF-8, or EUC-JP or Shift-JIS as
// the locale says), with real keys, real time and the beeper on the sound device.
//
// The screen goes out when the game waits (a pause, a key read): the difference since the last
// frame in one write. The terminal is read at every wait and every poll, each byte stamped with
// its time of arrival; keys wait in the host until the game reads or polls, so that keys
// pressed during a tune reach it in order, with ESC and a letter pressed a moment apart as two
// keys. The queue holds 16 keys, as the PC's keyboard buffer did; more are dropped, so that a
// flood or a paste never holds the game for longer than 16 keys take. While the terminal is smaller
// than the PC's screen a notice asks to enlarge it and the game waits underneath.
//
// Waits keep to the game's grid of deadlines (platform/clock.h), told when the process was
// suspended; the beeper's events carry the grid's time to the sound device.
//
// Before anything is drawn the terminal is asked how wide it draws an ambiguous glyph, so that
// line drawing can fill both of its cells, and (before the game changes them, unless its TERM
// names a terminal known to answer none of it) how it has the modes the game changes, so that
// they are given back as they were found, and whether it knows synchronized output, which
// frames use only then. The keypad is put in application mode and back as the terminal's
// terminfo entry says, and its keys read as the entry names them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/catalogue/subtitles.h"
#include "hosts/live/native_host.h"
#include "hosts/terminal/codeset.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_modes.h"

// The screen the game left, for the terminal the program was started from, whether the game
// was played in it or in a window: in the locale's character set, in the colours its TERM
// takes.
std::string last_screen_for_terminal(const Console& screen);

class TerminalHost : public NativeHost {
  public:
    TerminalHost();
    // What is read of the terminal before it is taken over: TERM, the locale's character set
    // and the terminfo entry, whose reading may wait (an entry that is a FIFO), so that it
    // comes before anything is held. False with a message when the terminal cannot be used.
    bool prepare(std::string& error);
    // Raw keys, the alternate screen, the signal handlers and the sound device (prepared first
    // if it was not); false with a message in `error` when the terminal cannot be taken over.
    bool open(std::string& error);
    // The terminal as it was before `open`. Safe to call twice.
    void close();

    // Subtitles in the rows below the PC's screen, where the terminal has them, and the key to
    // the screen on F12; null: neither.
    void show_subtitles(const Subtitles* subtitles) { subtitles_ = subtitles; }
    // Whether subtitles were asked for and the terminal had no row for them.
    bool subtitles_had_no_room() const { return subtitles_no_room_; }

    void beeper_changed(const BeeperEvent& event) override;
    void announced(const Announcement& news) override;

    // For recording and replay: the keys one at a time, each when the caller decides, and
    // waits that leave the game's clock to the caller.
    std::int64_t wait_live_until(std::int64_t deadline_ms) override;
    void wait_for_input() override;
    void read_input() override;
    HostWaker* waker() override { return &waker_; }

  private:
    // Through the same pipe as the signals.
    struct PipeWaker : HostWaker {
        void wake() override;
    };
    PipeWaker waker_;
    bool game_held() const override { return too_small_; }
    void probe_width();
    void take_width_report();
    void take_mode_reports();
    void read_terminal();
    void queue_keys(std::vector<TerminalKey>& decoded);
    void take_signals();
    void check_size();
    void draw();
    void draw_subtitles(bool fresh);
    const Console& model_shown();
    bool write_frame();
    bool write_text(std::string_view utf8);
    void sleep_until(std::int64_t deadline_ms);
    void hold_sound(bool hold);

    KeyDecoder decoder_;
    Codeset codeset_ = CODESET_UTF8;
    std::string codeset_pending_; // a character cut between two reads
    std::string typed_;
    std::vector<Announcement> news_; // made since the last frame, drawn in the next
    ShownScreen shown_;
    std::string frame_;
    int columns_ = SCREEN_COLUMNS, rows_ = SCREEN_ROWS;
    bool too_small_ = false;
    bool notice_shown_ = false;
    bool redraw_ = false;
    bool width_learnt_ = false;
    bool probe_over_ = false;
    // How the terminal said it had the modes the game changes, 0 where it did not say.
    int found_modes_[4] = {};
    std::string keypad_off_; // what puts the keypad back (rmkx), empty where it was not set
    std::string keypad_on_;  // what sets it (smkx)
    bool prepared_ = false;
    bool open_ = false;
    bool sound_ = false;
    bool sound_held_ = false;
    const Subtitles* subtitles_ = nullptr;
    std::uint64_t subtitles_drawn_ = 0;
    bool subtitles_no_room_ = false;
    bool key_shown_ = false;
    std::unique_ptr<Console> key_page_;
};
