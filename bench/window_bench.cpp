// What the window host costs: time from start to the first frame, CPU while the ball runs
// free and while the game waits for a key, and the render cost of a full screen and of one
// ball move. A benchmark, not a test: run it on an idle machine, with a display (or
// SDL_VIDEODRIVER=offscreen) and SDL_AUDIODRIVER=dummy.
//
//   window-bench [SECONDS_OF_FREE_RUN]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "apps/help_and_version.h"
#include "game/start.h"
#include "hosts/pixels/pixels.h"
#include "hosts/window/window_host.h"
#include "platform/pc.h"
#include "wheel/title.h"

namespace {

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void push_text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void push_key(SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

// The keys of one round, given when the game asks; the free run and a wait at a prompt
// measured on the way.
class BenchWindow : public WindowHost {
  public:
    double free_run_s = 3.0;
    int asked = 0;
    bool running = false, measured_run = false;
    double run_wall = 0, run_cpu = 0, wait_wall = 0, wait_cpu = 0;
    double run_start_wall = 0, run_start_cpu = 0;
    std::int64_t run_frames = 0, run_start_frames = 0;

    void wait_for_key() override {
        switch (asked++) {
        case 0: { // the number prompt: first, two seconds of waiting for a key
            double wall = wall_seconds(), cpu = cpu_seconds();
            SDL_Delay(2000);
            WindowHost::poll_keys();
            wait_wall = wall_seconds() - wall;
            wait_cpu = cpu_seconds() - cpu;
            push_text("7");
            break;
        }
        case 1: push_key(SDLK_RETURN); break; // the number
        case 2: push_key(SDLK_RETURN); break; // the stake
        case 3:
            push_text(" ");
            running = true;
            break; // the ball starts
        default:
            if (measured_run) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            } else {
                push_text(" ");
            }
            break;
        }
        WindowHost::wait_for_key();
    }

    void poll_keys() override {
        if (running && !measured_run) {
            if (run_start_wall == 0) {
                run_start_wall = wall_seconds();
                run_start_cpu = cpu_seconds();
                run_start_frames = frames_presented();
            } else if (wall_seconds() - run_start_wall >= free_run_s) {
                run_wall = wall_seconds() - run_start_wall;
                run_cpu = cpu_seconds() - run_start_cpu;
                run_frames = frames_presented() - run_start_frames;
                measured_run = true;
                push_text(" "); // stop the ball
            }
        }
        WindowHost::poll_keys();
    }
};

template <typename F>
double microseconds_per_call(int calls, F&& f) {
    double start = wall_seconds();
    for (int i = 0; i < calls; ++i) f();
    return (wall_seconds() - start) / calls * 1e6;
}

} // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(argc, argv, "window-bench",
                                 "usage: window-bench [SECONDS_OF_FREE_RUN]\n"
                                 "What the window host costs: the first frame, CPU while the ball "
                                 "runs and at a prompt, and\n"
                                 "the render cost.\n",
                                 answered))
        return answered;
    double started = wall_seconds();
    BenchWindow window;
    if (argc > 1) window.free_run_s = std::atof(argv[1]);
    WindowOptions options;
    std::string error;
    if (!window.open(options, error)) {
        std::fprintf(stderr, "window-bench: %s\n", error.c_str());
        return 2;
    }
    double first_frame = wall_seconds();
    std::printf("video driver %s, renderer ", SDL_GetCurrentVideoDriver());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer(), &info);
    std::printf("%s\n", info.name);
    std::printf(
        "start to first frame: %.1f ms (the window opened and the black screen presented)\n",
        (first_frame - started) * 1000);

    pc_reset();
    title_state() = TitleState{};
    set_host(&window);
    try {
        program_start({});
    } catch (const ProgramEnd&) {
    }
    std::printf("waiting for a key: %.2f%% of one core over %.1f s\n",
                window.wait_cpu / window.wait_wall * 100, window.wait_wall);
    if (window.measured_run)
        std::printf("ball running free: %.2f%% of one core over %.1f s, %.0f frames a second\n",
                    window.run_cpu / window.run_wall * 100, window.run_wall,
                    static_cast<double>(window.run_frames) / window.run_wall);

    // Render cost, on the screen the round left.
    auto image = std::make_unique<PixelImage>();
    double full = microseconds_per_call(2000, [&] { render_screen(console(), *image); });
    double row = microseconds_per_call(20000, [&] { render_row(console(), 12, *image); });
    // One ball move: two cells change, the window shows it.
    int flip = 0;
    double move = microseconds_per_call(500, [&] {
        Cell& cell = console().cells[11][40];
        cell.colour = static_cast<std::uint8_t>(flip++ & 1 ? COLOUR_RED : COLOUR_WHITE);
        window.show();
    });
    std::printf(
        "render: full screen %.0f us, one row %.1f us; a ball move shown in the window %.0f us\n",
        full, row, move);
    set_host(nullptr);
    window.close();
    return 0;
}
