// The window host under SDL's offscreen video driver: keys in through SDL's own event queue,
// the presented picture read back from the renderer and held against the pixel renderer's
// image of the console.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "game/start.h"
#include "hosts/live/end_signals.h"
#include "hosts/pixels/pixels.h"
#include "hosts/window/window_host.h"
#include "hosts/window/window_layout.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "wheel/title.h"

namespace {

// The window's game keys come at the moments the game asks for them, one step a request.
class ScriptedWindow : public WindowHost {
  public:
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    void wait_for_key() override {
        if (next < steps.size()) steps[next++]();
        WindowHost::wait_for_key();
    }
};

bool open_offscreen(WindowHost& host, bool aspect = false) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Read back from the window's own surface, as the software renderer draws it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowOptions options;
    options.aspect = aspect;
    options.sound = false;
    options.signals = false;
    std::string error;
    return host.open(options, error);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB a pixel
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Picture presented(WindowHost& host) {
    Picture p;
    SDL_GetRendererOutputSize(host.renderer(), &p.width, &p.height);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(p.width * p.height * 4));
    if (SDL_RenderReadPixels(host.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, bytes.data(),
                             p.width * 4) != 0)
        ADD_FAILURE() << SDL_GetError();
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        p.rgb.push_back(std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 |
                        bytes[i + 2]);
    return p;
}

std::uint32_t rgb_of(int index) {
    const Rgb& c = PALETTE[index];
    return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

// How many window pixels differ from the console drawn by the pixel renderer at `place`, each
// dot a block of window pixels (nearest neighbour), black outside. Where a dot's height is no
// whole number of pixels (the 4:3 stretch), a window row may take its dots from the row above
// or below the exact proportion, as the rounding of the scaler falls: any of the three will do.
int differences(const Picture& p, const ScreenPlace& place) {
    auto image = std::make_unique<PixelImage>();
    render_screen(console(), *image);
    bool whole = place.height % PIXEL_HEIGHT == 0;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        bool row_inside = y >= place.y && y < place.y + place.height;
        int best = p.width + 1;
        int exact = row_inside ? (y - place.y) * PIXEL_HEIGHT / place.height : 0;
        for (int dy = exact - (whole ? 0 : 1); dy <= exact + (whole ? 0 : 1); ++dy) {
            if (row_inside && (dy < 0 || dy >= PIXEL_HEIGHT)) continue;
            int row_wrong = 0;
            for (int x = 0; x < p.width; ++x) {
                bool inside = row_inside && x >= place.x && x < place.x + place.width;
                std::uint32_t want = 0;
                if (inside)
                    want = rgb_of(image->index[dy][(x - place.x) * PIXEL_WIDTH / place.width]);
                row_wrong += p.at(x, y) != want;
            }
            best = std::min(best, row_wrong);
        }
        wrong += best;
    }
    return wrong;
}

void push_key(SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void push_text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void push_close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

int run_game(WindowHost& host, const std::vector<std::string>& arguments) {
    pc_reset();
    title_state() = TitleState{};
    set_host(&host);
    int status = 0;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    set_host(nullptr);
    return status;
}

// A whole game in the window, in real time: at the first bet prompt, End shows the panic
// page and End again brings the ring back; closing the window ends the game at once. At each
// step the picture in the window is the renderer's image of the console, dot for dot.
TEST(WindowHost, TheGameInTheWindowIsTheRenderersPicture) {
    ScriptedWindow window;
    if (!open_offscreen(window)) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    std::vector<std::string> seen;
    std::vector<Picture> pictures;
    auto check = [&](const char* what) {
        window.show();
        Picture p = presented(window);
        ASSERT_EQ(p.width, PIXEL_WIDTH);
        ASSERT_EQ(p.height, PIXEL_HEIGHT);
        EXPECT_EQ(differences(p, screen_place(p.width, p.height, false)), 0) << what;
        seen.push_back(what);
        pictures.push_back(p);
    };
    // Each step presses its key first, so that a failed check cannot leave the game waiting;
    // the key is taken only once the picture has been read.
    window.steps = {
        [&] {
            push_key(SDLK_END);
            check("the first bet prompt");
        },
        [&] {
            push_key(SDLK_END);
            check("the panic page");
        },
        [&] {
            push_text("12");
            check("the ring back");
        },
        [&] {
            push_close();
            check("the number typed");
        },
    };
    std::int64_t frames_before = window.frames_presented();
    int status = run_game(window, {});
    EXPECT_EQ(status, WINDOW_CLOSED_STATUS);
    ASSERT_EQ(seen.size(), 4u);
    // The panic page hides the game, and the same game comes back.
    EXPECT_NE(pictures[1].rgb, pictures[0].rgb);
    EXPECT_EQ(pictures[2].rgb, pictures[0].rgb);
    EXPECT_NE(pictures[3].rgb, pictures[2].rgb);
    EXPECT_GT(window.frames_presented(), frames_before + 10); // the title's animation
    EXPECT_GE(window.first_frame_ms(), 0);
    window.close();
}

// The threads of the process but this one, and the signal mask of each (that of a thread that
// ended meanwhile is not read).
std::vector<std::string> other_threads() {
    std::vector<std::string> threads;
    const std::string self = std::to_string(syscall(SYS_gettid));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (task.path().filename() != self) threads.push_back(task.path().filename().string());
    return threads;
}

std::vector<std::pair<std::string, unsigned long long>> other_threads_masks() {
    std::vector<std::pair<std::string, unsigned long long>> masks;
    for (const std::string& id : other_threads()) {
        std::ifstream status("/proc/self/task/" + id + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0)
                masks.emplace_back(id, std::stoull(line.substr(7), nullptr, 16));
    }
    return masks;
}

// Until SDL's disk driver has written sound into `file`: from then on its thread lives until
// the device is closed. The device is opened on a thread of the sound's own, beside the game;
// where it cannot be opened that thread ends with nothing started, and the wait with it.
void wait_for_disk_sound(const std::string& file) {
    for (int alone = 0; alone < 2;) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (!error && size > 0) return;
        alone = other_threads().empty() ? alone + 1 : 0;
        usleep(1000);
    }
}

// Every end signal is the window's while it is open, and held in every thread SDL started, so
// that an end always comes to the game's thread, where a file's write holds it off. SDL's
// disk driver plays the sound into a file from a thread of its own, on every SDL; the file is
// a plain one, since newer SDLs take no device (/dev/null) for it. An end signal the program
// found ignored as it started (a background job of a shell without job control has SIGINT and
// SIGQUIT ignored, nohup SIGHUP) stays ignored, the window's and after it, as the one who
// started it asked.
TEST(WindowHost, EveryEndSignalIsHandledAndHeldInSdlsThreads) {
    struct Start {
        const char* how;
        std::vector<int> ignored;
    };
    const Start starts[] = {
        {"every end signal at its default", {}},
        {"in the background under nohup", {SIGINT, SIGQUIT, SIGHUP}},
    };
    // The test's own start may be either: each case sets its own, and this comes back after.
    struct AsStarted {
        std::vector<std::pair<int, struct sigaction>> actions;
        AsStarted() {
            each_end_signal([&](int sig) {
                struct sigaction was {};
                sigaction(sig, nullptr, &was);
                actions.emplace_back(sig, was);
            });
        }
        ~AsStarted() {
            for (const auto& [sig, was] : actions) sigaction(sig, &was, nullptr);
        }
    } as_started;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.how);
        auto ignored = [&](int sig) {
            return std::find(start.ignored.begin(), start.ignored.end(), sig) !=
                   start.ignored.end();
        };
        each_end_signal([&](int sig) { signal(sig, ignored(sig) ? SIG_IGN : SIG_DFL); });
        std::string sound_file = testing::TempDir() + "q7-disk-sound-XXXXXX";
        const int made = mkstemp(sound_file.data());
        ASSERT_GE(made, 0) << sound_file << ": " << std::strerror(errno);
        ::close(made);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound_file.c_str(), 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        WindowHost window;
        WindowOptions options;
        std::string error;
        if (!window.open(options, error)) {
            std::remove(sound_file.c_str());
            GTEST_SKIP() << error;
        }
        // The driver is chosen from the environment on the sound's own thread: it stays the
        // disk driver until that thread has been joined, when the window closes.
        wait_for_disk_sound(sound_file);
        each_end_signal([&](int sig) {
            struct sigaction now {};
            sigaction(sig, nullptr, &now);
            if (ignored(sig)) {
                EXPECT_EQ(now.sa_handler, SIG_IGN) << strsignal(sig);
                return;
            }
            EXPECT_NE(now.sa_handler, SIG_DFL) << strsignal(sig);
            EXPECT_NE(now.sa_handler, SIG_IGN) << strsignal(sig);
            // No second signal cuts the end short.
            EXPECT_EQ(sigismember(&now.sa_mask, SIGTERM) + sigismember(&now.sa_mask, SIGHUP) +
                          sigismember(&now.sa_mask, SIGRTMAX),
                      3)
                << strsignal(sig);
        });
        const auto masks = other_threads_masks();
        EXPECT_FALSE(masks.empty()) << "no thread of SDL's to look at: the disk driver's sound "
                                       "device did not open";
        for (const auto& [thread, mask] : masks)
            each_end_signal([&, thread = thread, mask = mask](int sig) {
                const bool held = mask >> (sig - 1) & 1;
                EXPECT_TRUE(held) << "thread " << thread << ": " << strsignal(sig);
            });
        window.close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::remove(sound_file.c_str());
        each_end_signal([&](int sig) {
            struct sigaction now {};
            sigaction(sig, nullptr, &now);
            EXPECT_EQ(now.sa_handler, ignored(sig) ? SIG_IGN : SIG_DFL) << strsignal(sig);
        });
    }
}

TEST(WindowHost, KeysArriveAsThePcsKeys) {
    WindowHost window;
    if (!open_offscreen(window)) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    pc_reset();
    set_host(&window);
    struct Case {
        std::function<void()> press;
        std::string bytes;
    };
    const Case cases[] = {
        {[] { push_text("たろう"); }, utf8_to_sjis("たろう")},
        {[] { push_text("\xf0\x9f\x98\x80"); }, "\x81\xac"},
        {[] { push_key(SDLK_RETURN); }, "\r"},
        {[] { push_key(SDLK_BACKSPACE); }, "\x08"},
        {[] { push_key(SDLK_ESCAPE); }, "\x1b"},
        // HELP sends the definition in force for the PC's key.
        {[] { push_key(SDLK_END); }, std::string(keyboard_key_sends(PC_KEY_HELP))},
        {[] { push_key(SDLK_PAGEDOWN); }, std::string(keyboard_key_sends(PC_KEY_ROLL_UP))},
    };
    for (const Case& c : cases) {
        keyboard().queue.clear();
        c.press();
        window.wait_for_key();
        std::string got(keyboard().queue.begin(), keyboard().queue.end());
        EXPECT_EQ(got, c.bytes);
    }
    // Alt+Enter changes the window and types nothing; a key after it still comes.
    keyboard().queue.clear();
    push_key(SDLK_RETURN, KMOD_LALT);
    push_text("5");
    window.wait_for_key();
    EXPECT_EQ(std::string(keyboard().queue.begin(), keyboard().queue.end()), "5");
    // Closing the window ends the program, at a poll as at a wait.
    push_close();
    EXPECT_THROW(
        {
            try {
                window.poll_keys();
            } catch (const ProgramEnd& end) {
                EXPECT_EQ(end.status, WINDOW_CLOSED_STATUS);
                throw;
            }
        },
        ProgramEnd);
    set_host(nullptr);
}

// Frames are presented only when a cell changed or the window needs painting again.
TEST(WindowHost, AFrameOnlyWhenSomethingChanged) {
    WindowHost window;
    if (!open_offscreen(window)) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    pc_reset();
    set_host(&window);
    std::int64_t now = window.now_ms();
    window.wait_until(now + 1);
    std::int64_t frames = window.frames_presented();
    window.wait_until(now + 2);
    window.wait_until(now + 3);
    window.poll_keys();
    EXPECT_EQ(window.frames_presented(), frames);
    move_cursor(10, 10);
    console_write_direct("x");
    window.wait_until(now + 4);
    EXPECT_EQ(window.frames_presented(), frames + 1);
    // Uncovered or resized: painted again though no cell changed.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window.window());
    SDL_PushEvent(&exposed);
    window.wait_until(now + 5);
    EXPECT_EQ(window.frames_presented(), frames + 2);
    set_host(nullptr);
}

// Larger windows: whole multiples of the dots, nearest neighbour, black around them; with
// the 4:3 option each dot a little taller than wide.
TEST(WindowHost, TheScreenScalesByWholeDotsInBlack) {
    for (bool aspect : {false, true}) {
        SCOPED_TRACE(aspect ? "4:3" : "1:1");
        WindowHost window;
        if (!open_offscreen(window, aspect)) GTEST_SKIP() << SDL_GetError();
        pc_reset();
        set_host(&window);
        move_cursor(1, 1);
        console_write_direct(utf8_to_sjis("ルーレット○●"));
        move_cursor(80, 25);
        set_text_color(COLOUR_YELLOW);
        console_write_direct("#");
        SDL_SetWindowSize(window.window(), 1400, 1100);
        window.wait_until(window.now_ms() + 1);
        Picture p = presented(window);
        ASSERT_EQ(p.width, 1400);
        ASSERT_EQ(p.height, 1100);
        ScreenPlace place = screen_place(p.width, p.height, aspect);
        EXPECT_EQ(place.width, 1280);
        EXPECT_EQ(place.height, aspect ? 960 : 800);
        EXPECT_EQ(differences(p, place), 0);
        set_host(nullptr);
    }
}

// After the first frame only the rows that changed are drawn again: in a larger window, with
// or without the 4:3 stretch, the picture still equals the whole screen scaled, the rows
// changed since and those around them alike.
TEST(WindowHost, RowsDrawnAloneFitTheWholePicture) {
    for (bool aspect : {false, true}) {
        SCOPED_TRACE(aspect ? "4:3" : "1:1");
        WindowHost window;
        if (!open_offscreen(window, aspect)) GTEST_SKIP() << SDL_GetError();
        pc_reset();
        set_host(&window);
        move_cursor(1, 12);
        console_write_direct(utf8_to_sjis("ルーレット○●"));
        SDL_SetWindowSize(window.window(), 1400, 1100);
        window.wait_until(window.now_ms() + 1);
        std::int64_t frames = window.frames_presented();
        // A ball move: one cell in the middle, then one on the last row and one on the first.
        move_cursor(5, 12);
        set_text_color(COLOUR_RED);
        console_write_direct("●");
        window.wait_until(window.now_ms() + 1);
        move_cursor(80, 25);
        set_text_color(COLOUR_YELLOW);
        console_write_direct("#");
        move_cursor(1, 1);
        console_write_direct("#");
        window.wait_until(window.now_ms() + 1);
        EXPECT_EQ(window.frames_presented(), frames + 2);
        Picture p = presented(window);
        EXPECT_EQ(differences(p, screen_place(p.width, p.height, aspect)), 0);
        set_host(nullptr);
    }
}

TEST(WindowLayout, WholeScalesCentredOrShrunkToFit) {
    struct Case {
        int w, h;
        bool aspect;
        ScreenPlace want;
    };
    const Case cases[] = {
        {640, 400, false, {0, 0, 640, 400}},
        {1280, 800, false, {0, 0, 1280, 800}},
        {1279, 800, false, {319, 200, 640, 400}},
        {1920, 1080, false, {320, 140, 1280, 800}},
        {2000, 1300, false, {40, 50, 1920, 1200}},
        {640, 480, true, {0, 0, 640, 480}},
        {1920, 1080, true, {320, 60, 1280, 960}},
        // 4:3 at scale 2 is 960 high: a laptop's 1280x800 takes it at scale 1.
        {1280, 800, true, {320, 160, 640, 480}},
        // Smaller than one dot a pixel: shrunk, proportions kept.
        {320, 400, false, {0, 100, 320, 200}},
        {640, 200, false, {160, 0, 320, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.aspect ? " 4:3" : ""));
        ScreenPlace got = screen_place(c.w, c.h, c.aspect);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
    int w = 0, h = 0;
    first_window_size(1920, 1080, false, w, h);
    EXPECT_EQ(w, 1280); // 3 x 400 would not leave room for the panels
    EXPECT_EQ(h, 800);
    first_window_size(800, 600, true, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    first_window_size(320, 200, false, w, h);
    EXPECT_EQ(w, 640);
}

} // namespace
