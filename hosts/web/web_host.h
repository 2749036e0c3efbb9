// The web host: the emulated PC in a browser page, with the screen on a canvas, the keys of
// the page and the beeper through its audio output.
//
// The game's waits block; here every wait suspends the game and gives the browser the thread
// (Asyncify), so the page never freezes: a wait sleeps in slices, and at each slice the keys
// that came are taken, the screen is shown when it changed, the sound is rendered ahead and the
// files the game wrote are offered. A game that runs behind its deadlines (they lie on the
// clock's fixed grid) does not sleep, yet still yields once a frame.
//
// It is a live host as the terminal and the window are, so that the page's game is played
// through the recording host and kept as the terminal's is.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "hosts/live/live_host.h"
#include "hosts/pixels/pixels.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_sound.h"
#include "hosts/web/web_text.h"
#include "platform/console.h"

// The longest the game sleeps at a stretch before it looks at keys, sound and screen again (a
// key wakes it at once; the sound is rendered 34 ms ahead). As long as a move of the running
// ball, so that each of its waits is one sleep.
constexpr double WEB_SLICE_MS = 12;
// How far past its deadline a sleep is asked to end, so that it does not wake just before it.
constexpr double WEB_PAST_DEADLINE_MS = 0.25;
// The longest the game runs without giving the browser a turn (about a frame).
constexpr double WEB_YIELD_MS = 16;
// How often the game's folder is looked at for files it wrote.
constexpr double WEB_FILES_MS = 250;
// The longest sleep at a quiet prompt: the page wakes the game for whatever comes before.
constexpr double WEB_IDLE_MS = 5000;
// The text copy of the screen follows a running game at most this often (a reader cannot take
// in the ball's 45 moves a second, and every change costs the page a layout); at a prompt it is
// brought up to date at once.
constexpr double WEB_TEXT_MS = 250;

class WebHost : public LiveHost {
  public:
    WebHost();

    std::int64_t now_ms() override;
    void beeper_changed(const BeeperEvent& event) override;

    std::int64_t wait_live_until(std::int64_t deadline_ms) override;
    void wait_for_input() override;
    void read_input() override;

    const WebSound& sound() const { return sound_; }

    // Shows the last screen and offers the files once more: the game has ended.
    void finish();
    // The files the game writes stay its own (a replay's proofs are not the player's).
    void keep_files() { offers_files_ = false; }

  private:
    void take_keys();
    void show();
    void show_text(bool at_once);
    void offer_files();
    void tend();
    void yield_if_due();
    void sleep_for(double ms);

    double start_ms_ = 0;
    double last_yield_ms_ = 0;
    double last_files_ms_ = -WEB_FILES_MS;
    bool shown_any_ = false;
    Cell shown_[SCREEN_ROWS][SCREEN_COLUMNS]; // what the page's canvas shows
    std::unique_ptr<PixelImage> image_;
    WebScreenText text_;       // the screen's rows as the page's text copy has them
    bool text_behind_ = false; // the screen changed since the text copy was brought up to date
    double text_shown_ms_ = -WEB_TEXT_MS;
    std::map<std::string, std::string> files_; // what was offered, by name
    bool offers_files_ = true;
    WebSound sound_;
};
