#include "hosts/window/window_host.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "hosts/catalogue/screen_key.h"
#include "hosts/live/end_signals.h"
#include "hosts/sound/sound_device.h"
#include "hosts/window/window_desktop.h"
#include "hosts/window/window_layout.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

volatile sig_atomic_t continued = 0;

void on_continue_signal(int) {
    continued = 1;
}

// The longest SDL is asked to sleep for events at once: a wait for a key sleeps in turns of
// this, so a signal's news (a continue after a stop) is taken within it.
constexpr int LONGEST_EVENT_WAIT_MS = 250;
// Keys fed from elsewhere wait here while fewer than the PC's type-ahead are waiting.
constexpr std::size_t WINDOW_KEY_QUEUE = 16;

// The palette as 32-bit pixels in the order most displays keep them, so that no conversion
// stands between the texture and the screen.
constexpr std::uint32_t argb_of(const Rgb& c) {
    return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}
constexpr std::uint32_t ARGB[8] = {argb_of(PALETTE[0]), argb_of(PALETTE[1]), argb_of(PALETTE[2]),
                                   argb_of(PALETTE[3]), argb_of(PALETTE[4]), argb_of(PALETTE[5]),
                                   argb_of(PALETTE[6]), argb_of(PALETTE[7])};

} // namespace

WindowHost::WindowHost() : image_(std::make_unique<PixelImage>()) {}

WindowHost::~WindowHost() {
    close();
}

bool WindowHost::prepare(std::string& error) {
    return display_answers(error);
}

bool WindowHost::open(const WindowOptions& options, std::string& error) {
    options_ = options;
    // SDL starts threads of its own (video, desktop bus, sound): started with the end signals
    // held, they keep them held for good, so that every end comes to this thread and finds a
    // file's write held off by `file_write_begins`, which holds them in this thread alone.
    HeldSignals held;
    return open_held(options, error);
}

bool WindowHost::open_held(const WindowOptions& options, std::string& error) {
    // The end signals are ours (SDL would turn them into a quit event the game sees late).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // 640x400 dots of eight colours are drawn fastest by SDL's own software renderer straight
    // into the window (measured in window-bench: a fraction of the CPU and of the start-up time
    // of OpenGL, which on a machine without a graphics card is emulated in software too).
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still choose.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A game at a key prompt is no reason to keep the desktop from its screen saver, but the
    // window should not turn the compositor off either.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    survive_gone_windows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    video_ = true;
    if (!video_driver_shows(error)) {
        close();
        return false;
    }

    SDL_Rect desktop{0, 0, PIXEL_WIDTH, PIXEL_HEIGHT};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
    int width = PIXEL_WIDTH, height = PIXEL_HEIGHT;
    first_window_size(desktop.w, desktop.h, options.aspect, width, height, strip_dots());
    window_ = SDL_CreateWindow("Q7", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_ && window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, PIXEL_WIDTH, PIXEL_HEIGHT);
    if (texture_ && options.subtitles) {
        strip_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, PIXEL_WIDTH, STRIP_DOTS);
        strip_image_ = std::make_unique<PixelImage>();
        strip_version_ = ~std::uint64_t{0}; // drawn at the first frame, black before any text
        if (!strip_texture_) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
    }
    if (!texture_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0;
    SDL_SetWindowMinimumSize(window_, PIXEL_WIDTH / 4, PIXEL_HEIGHT / 4);
    set_game_icon(window_);
    SDL_StartTextInput();
    argb_.resize(static_cast<std::size_t>(PIXEL_WIDTH) * PIXEL_HEIGHT);

    open_ = true;
    repaint_ = true;
    show(); // the black screen of a PC just switched on
    if (options.sound) {
        // Opened beside the game, which does not wait for it.
        sound_ = sound_device_open_soon();
        // The beeper's events carry the grid's time: the sound keeps to the same grid.
        if (sound_) sound_device_follow_grid(static_cast<double>(start_ns_) / 1e9);
    }
    if (options.signals) {
        // The window goes with the process: there is nothing of it to give back.
        install_end_handlers(nullptr);
        struct sigaction action {};
        action.sa_handler = on_continue_signal;
        action.sa_flags = SA_RESTART;
        sigaction(SIGCONT, &action, nullptr);
    }
    return true;
}

void WindowHost::close() {
    if (sound_) sound_device_close();
    sound_ = false;
    if (open_ && options_.signals) {
        remove_end_handlers();
        signal(SIGCONT, SIG_DFL);
    }
    open_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (strip_texture_) SDL_DestroyTexture(strip_texture_);
    strip_texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last of SDL: what it holds besides its subsystems (the desktop bus) goes too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    video_ = false;
}

void WindowHost::beeper_changed(const BeeperEvent& event) {
    if (sound_) sound_device_event(event);
}

void WindowHost::take_signals() {
    if (continued) {
        continued = 0;
        note_resumed();
        repaint_ = true;
    }
}

void WindowHost::show() {
    if (!texture_) return;
    // The key to the screen stands in the screen's place while it is asked for, read afresh
    // from the screen; the game goes on underneath.
    if (key_shown_) {
        if (!key_page_) key_page_ = std::make_unique<Console>();
        key_page(console(), options_.subtitles->form(), *key_page_);
    }
    const Console& shown = key_shown_ ? *key_page_ : console();
    std::vector<Cell>& shown_cells = key_shown_ ? key_cells_ : shown_cells_;
    const Cell* cells = &shown.cells[0][0];
    constexpr std::size_t CELLS = SCREEN_ROWS * SCREEN_COLUMNS;
    int first = SCREEN_ROWS, last = -1;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        const Cell* now = cells + row * SCREEN_COLUMNS;
        if (!shown_cells.empty() &&
            std::equal(now, now + SCREEN_COLUMNS, shown_cells.data() + row * SCREEN_COLUMNS))
            continue;
        render_row(shown, row + 1, *image_);
        first = std::min(first, row);
        last = row;
    }
    if (last >= 0) {
        shown_cells.assign(cells, cells + CELLS);
        // Only the rows that changed go up to the texture.
        int top = first * CELL_HEIGHT, rows = (last - first + 1) * CELL_HEIGHT;
        std::uint32_t* band_start = argb_.data() + static_cast<std::size_t>(top) * PIXEL_WIDTH;
        std::uint32_t* out = band_start;
        for (int y = top; y < top + rows; ++y)
            for (int x = 0; x < PIXEL_WIDTH; ++x) *out++ = ARGB[image_->index[y][x]];
        SDL_Rect band{0, top, PIXEL_WIDTH, rows};
        SDL_UpdateTexture(texture_, &band, band_start, PIXEL_WIDTH * 4);
    }
    // New subtitles paint the whole window: the strip is not one of the screen's rows.
    if (update_strip()) repaint_ = true;
    if (last < 0 && !repaint_) return; // nothing changed: the frame on the screen stands
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    ScreenPlace place = screen_place(width, height, options_.aspect, strip_dots());
    bool moved = place.x != placed_.x || place.y != placed_.y || place.width != placed_.width ||
                 place.height != placed_.height;
    SDL_Rect to{place.x, place.y, place.width, place.height};
    if (repaint_ || moved || !software_ || !present_band(place, first, last)) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &to);
        draw_code(place, width, height);
        if (strip_texture_) {
            const ScreenPlace strip = strip_place(width, height, options_.aspect, strip_dots());
            SDL_Rect under{strip.x, strip.y, strip.width, strip.height};
            SDL_RenderCopy(renderer_, strip_texture_, nullptr, &under);
        }
        SDL_RenderPresent(renderer_);
        placed_ = place;
    }
    repaint_ = false;
    if (frames_++ == 0) first_frame_ms_ = now_ms();
}

bool WindowHost::update_strip() {
    if (!strip_texture_ || strip_version_ == options_.subtitles->version()) return false;
    strip_version_ = options_.subtitles->version();
    render_strip(options_.subtitles->lines(SCREEN_COLUMNS, STRIP_ROWS), *strip_image_);
    std::vector<std::uint32_t> dots(static_cast<std::size_t>(PIXEL_WIDTH) * STRIP_DOTS);
    std::uint32_t* out = dots.data();
    for (int y = 0; y < STRIP_DOTS; ++y)
        for (int x = 0; x < PIXEL_WIDTH; ++x) *out++ = ARGB[strip_image_->index[y][x]];
    SDL_UpdateTexture(strip_texture_, nullptr, dots.data(), PIXEL_WIDTH * 4);
    return true;
}

// The software renderer draws straight into the window's own surface: a ball move then
// scales only the changed rows and sends only their rectangle to the display, instead of
// scaling and sending the whole window every move. False when it could not (the surface went
// with a resize): the caller paints the whole window then.
bool WindowHost::present_band(const ScreenPlace& place, int first_row, int last_row) {
    int top = first_row * CELL_HEIGHT, bottom = (last_row + 1) * CELL_HEIGHT;
    SDL_Rect to{place.x, place.y, place.width, place.height};
    SDL_Rect sent = to;
    if (place.width % PIXEL_WIDTH == 0 && place.height % PIXEL_HEIGHT == 0) {
        // Whole window pixels a dot: the band scales on its own to the same pixels.
        int scale = place.height / PIXEL_HEIGHT;
        SDL_Rect from{0, top, PIXEL_WIDTH, bottom - top};
        sent = {place.x, place.y + top * scale, place.width, (bottom - top) * scale};
        if (SDL_RenderCopy(renderer_, texture_, &from, &sent) != 0) return false;
    } else {
        // Rows of uneven height (4:3, or shrunk to fit): the whole picture scales as before,
        // and a row more either side of the band is sent, whatever the rounding.
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &to) != 0) return false;
        int y0 = place.y + top * place.height / PIXEL_HEIGHT - 1;
        int y1 = place.y + (bottom * place.height + PIXEL_HEIGHT - 1) / PIXEL_HEIGHT + 1;
        y0 = std::max(y0, place.y);
        y1 = std::min(y1, place.y + place.height);
        sent = {place.x, y0, place.width, y1 - y0};
    }
    if (SDL_RenderFlush(renderer_) != 0) return false;
    return SDL_UpdateWindowSurfaceRects(window_, &sent, 1) == 0;
}

void WindowHost::toggle_full_screen() {
    ::toggle_full_screen(window_, full_screen_);
    repaint_ = true;
}

void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: closing_ = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closing_ = true;
        // Uncovered, resized, shown again: paint the frame again.
        else
            repaint_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        shown_cells_.clear(); // the texture's dots may be gone
        repaint_ = true;
        break;
    case SDL_KEYDOWN:
        switch (window_key_down(event.key.keysym, now_ms(), arrived_)) {
        case WINDOW_ACTION_FULL_SCREEN: toggle_full_screen(); break;
        case WINDOW_ACTION_REDRAW:
            shown_cells_.clear();
            repaint_ = true;
            break;
        case WINDOW_ACTION_SCREEN_KEY:
            if (!options_.subtitles) break;
            key_shown_ = !key_shown_;
            // Whichever is shown next, the screen or the key, goes up to the texture whole.
            shown_cells_.clear();
            key_cells_.clear();
            repaint_ = true;
            break;
        case WINDOW_ACTION_NONE: break;
        }
        break;
    case SDL_TEXTINPUT: window_text(event.text.text, now_ms(), arrived_); break;
    default: break;
    }
}

// Takes every event that has come; with `wait_ms` > 0 first sleeps until one comes or the time
// is up.
void WindowHost::pump_events(int wait_ms) {
    SDL_Event event;
    if (wait_ms > 0 && SDL_WaitEventTimeout(&event, wait_ms)) handle(event);
    while (SDL_PollEvent(&event)) handle(event);
    for (LiveKey& key : arrived_) gathered(std::move(key));
    arrived_.clear();
    take_fed_keys(WINDOW_KEY_QUEUE);
    take_signals();
    if (closing_) {
        closing_ = false;
        throw ProgramEnd{WINDOW_CLOSED_STATUS};
    }
}

void WindowHost::EventWaker::wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

std::int64_t WindowHost::wait_live_until(std::int64_t deadline_ms) {
    pump_events(0);
    show();
    for (;;) {
        std::int64_t left_ns = ns_until(deadline_ms);
        if (left_ns <= 0) return now_ms();
        // SDL sleeps in whole milliseconds: the last fraction is slept here.
        int whole_ms =
            static_cast<int>(std::min<std::int64_t>(left_ns / 1000000, LONGEST_EVENT_WAIT_MS));
        if (whole_ms > 0) {
            pump_events(whole_ms);
            show();
        } else {
            std::this_thread::sleep_for(std::chrono::nanoseconds(left_ns));
        }
    }
}

void WindowHost::wait_for_input() {
    pump_events(0);
    for (;;) {
        show();
        if (!keys_.empty()) return;
        pump_events(LONGEST_EVENT_WAIT_MS);
    }
}

void WindowHost::read_input() {
    pump_events(0);
}

namespace {

// Whether the screen holds anything but blanks.
bool screen_written() {
    const Cell* cells = &console().cells[0][0];
    return std::any_of(cells, cells + SCREEN_ROWS * SCREEN_COLUMNS,
                       [](const Cell& cell) { return cell.code != ' ' || cell.reverse; });
}

} // namespace

void WindowHost::keep_until_key() {
    if (!texture_ || !screen_written()) return;
    repaint_ = true;
    show();
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, LONGEST_EVENT_WAIT_MS)) continue;
        switch (event.type) {
        case SDL_QUIT:
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN: return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
            repaint_ = true;
            break;
        default: break;
        }
        show();
    }
}
