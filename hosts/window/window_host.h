// The window host: the emulated PC's screen as its 640x400 dots in a window of today's
// desktop, with the keyboard and the beeper on the sound device.
//
// The screen is drawn by the pixel renderer and presented when the game waits (a pause, a key
// read), and only when a cell changed or the window needs painting again: a waiting game costs
// nothing. Waits keep to the game's grid of deadlines (platform/clock.h), as the terminal's do;
// the sound goes through the same device with the same latency.
//
// Closing the window ends the program at once, as an end signal does in a terminal; the end
// signals themselves (Ctrl-C in the terminal the game was started from, SIGTERM, SIGHUP) end
// it too, held off while a file is being written.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/catalogue/subtitles.h"
#include "hosts/live/native_host.h"
#include "hosts/pixels/pixels.h"
#include "hosts/window/window_desktop.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_layout.h"
#include "hosts/window/window_strip.h"

// The exit status when the window is closed: that of a hang-up, the terminal's way of saying
// its window went away (128 + SIGHUP).
constexpr int WINDOW_CLOSED_STATUS = 129;

struct WindowOptions {
    bool aspect = false; // stretch to the monitor's 4:3
    bool sound = true;   // open the sound device
    bool signals = true; // take the end signals (off in tests, which have their own)
    // Shown in a strip below the screen, the window taller by it; null: no strip.
    const Subtitles* subtitles = nullptr;
};

class WindowHost : public NativeHost {
  public:
    WindowHost();
    ~WindowHost() override;
    // The window, its renderer and the sound device; false with a message in `error` when no
    // window can be opened (no display, no video driver).
    bool open(const WindowOptions& options, std::string& error);
    // What may wait before the window opens (the display's answer), asked before anything is
    // held; false with the message when there is no window to be had.
    bool prepare(std::string& error);
    // Everything given back. Safe to call twice.
    void close();

    void beeper_changed(const BeeperEvent& event) override;

    std::int64_t wait_live_until(std::int64_t deadline_ms) override;
    void wait_for_input() override;
    void read_input() override;
    HostWaker* waker() override { return &waker_; }
    // A square code (a party's QR code: `width` modules a side, dark ones true, row by row) to
    // show in the window's margin beside the screen, where the margin has room for it.
    void show_code(std::vector<bool> dark, int width);

    // For tests and the benchmark: the window, how many frames were presented, and the time
    // (now_ms) of the first.
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    std::int64_t frames_presented() const { return frames_; }
    std::int64_t first_frame_ms() const { return first_frame_ms_; }
    // Draws what is due now, as a wait would, without waiting.
    void show();
    // After the game's end: what it left on the screen (the usage text) stays until a key, a
    // click or the window's close. A blank screen goes at once.
    void keep_until_key();

  private:
    void draw_code(const ScreenPlace& place, int width, int height);
    std::vector<bool> code_dark_;
    int code_width_ = 0;
    // An event of no meaning of its own, which ends the wait for events.
    struct EventWaker : HostWaker {
        void wake() override;
    };
    EventWaker waker_;
    bool open_held(const WindowOptions& options, std::string& error);
    void pump_events(int wait_ms);
    void handle(const SDL_Event& event);
    void toggle_full_screen();
    bool present_band(const ScreenPlace& place, int first_row, int last_row);
    // The strip's dots up to the texture when the subtitles have changed; true if they had.
    bool update_strip();
    int strip_dots() const { return options_.subtitles ? STRIP_DOTS : 0; }
    void take_signals();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool software_ = false; // SDL's software renderer, which draws into the window's surface
    ScreenPlace placed_{0, 0, 0, 0}; // where the last whole frame put the picture
    FullScreen full_screen_;
    bool video_ = false;
    bool sound_ = false;
    bool open_ = false;
    bool repaint_ = true;  // the window needs painting again, cells changed or not
    bool closing_ = false; // the window was closed
    std::int64_t frames_ = 0;
    std::int64_t first_frame_ms_ = -1;
    std::unique_ptr<PixelImage> image_;
    std::vector<std::uint32_t> argb_; // the dots as the texture takes them
    std::vector<Cell> shown_cells_;   // the cells of the last presented frame; empty before it
    std::vector<LiveKey> arrived_;
    SDL_Texture* strip_texture_ = nullptr;
    std::unique_ptr<PixelImage> strip_image_;
    std::uint64_t strip_version_ = 0;
    bool key_shown_ = false; // the key to the screen (F12) in the screen's place
    std::unique_ptr<Console> key_page_;
    std::vector<Cell> key_cells_; // the key page's cells as last presented
};
