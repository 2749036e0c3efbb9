#include "hosts/sound/sound_device.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "hosts/sound/schedule.h"
#include "hosts/sound/synth.h"

namespace {

constexpr int WANT_RATE = 48000;
// 10 ms at 48 kHz: SDL's timer-paced drivers (dummy, disk) then keep time to the millisecond.
constexpr int WANT_FRAMES = 480;
constexpr double FADE_S = 0.010;
constexpr std::uint32_t QUEUE_SIZE = 4096; // a power of two
constexpr int SCRATCH_FRAMES = 4096;
constexpr int MEASURED = 256;
constexpr std::int64_t EDGE_PHRASES = 100;

double wall_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct QueuedEvent {
    BeeperEvent ev;
    double call_s; // wall time the event belongs to: its place on the grid, or when it came
};

// Single producer (the game thread), single consumer (the audio thread).
struct EventQueue {
    std::array<QueuedEvent, QUEUE_SIZE> slots{};
    std::atomic<std::uint32_t> head{0}; // written by the game thread
    std::atomic<std::uint32_t> tail{0}; // written by the audio thread
};

struct Measuring {
    double frame;
    double call_s;
};

// Opening the device (SDL probes every driver and card it knows, a tenth of a second on a
// machine without sound) happens on a thread of its own, so that the game's first screen never
// waits for it; what the game sounds meanwhile waits in the queue.
enum DeviceState { DEVICE_OPENING, DEVICE_OPEN, DEVICE_ABSENT };

struct Device {
    std::atomic<int> state{DEVICE_OPENING};
    std::thread opener;
    SDL_AudioDeviceID id = 0;
    int rate = WANT_RATE;
    EventQueue queue;
    // Audio thread only, from here on.
    SynthState synth;
    SoundClock clock;
    SoundSchedule schedule;
    bool holding = false; // an event taken from the queue that the synth had no room for
    QueuedEvent held{};
    std::array<float, SCRATCH_FRAMES> scratch{};
    double gain = 0, gain_step = 0;
    std::array<Measuring, MEASURED> measuring{};
    int measuring_count = 0;
    std::array<double, EDGE_PHRASES> last_latencies{};
    double first_sum = 0, latency_sum = 0;
    SoundDeviceStats stats;
    // Shared.
    std::atomic<std::uint32_t> played{0}; // every event before this queue index has sounded
    std::atomic<std::int64_t> buffers{0}; // buffers rendered, for the closing thread to watch
    std::atomic<bool> closing{false};
    std::atomic<bool> faded{false};
    std::atomic<std::int64_t> dropped{0};
};

Device* device = nullptr;
SoundDeviceStats last_stats;
// Where logical time 0 lies on the steady clock, once the host has said so.
bool following_grid = false;
double grid_origin_s = 0;

// ALSA writes its complaints straight to stderr unless told otherwise; SDL loads the same
// library later and so inherits the silence.
extern "C" void quiet_alsa_handler(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    void* sym = dlsym(lib, "snd_lib_error_set_handler");
    if (!sym) return;
    SetHandler set = nullptr;
    std::memcpy(&set, &sym, sizeof set);
    set(quiet_alsa_handler);
}

void quiet_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// The audio back ends (PulseAudio, PipeWire, ALSA, JACK...) may print when they fail to find
// a server or a card: while SDL opens and closes them, standard error goes nowhere.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        std::fflush(stderr);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = dup(2);
        if (saved >= 0) dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

// Places what the game has sounded and hands it to the synth, as far as the synth has room.
void take_events(Device& d) {
    double earliest = static_cast<double>(d.synth.frame + synth_lookahead(d.synth));
    std::uint32_t tail = d.queue.tail.load(std::memory_order_relaxed);
    std::uint32_t head = d.queue.head.load(std::memory_order_acquire);
    while (d.holding || tail != head) {
        if (!d.holding) {
            d.held = d.queue.slots[tail % QUEUE_SIZE];
            d.holding = true;
            ++tail;
        }
        // The synth only needs a few events ahead; place them when there is room for them.
        if (d.synth.head - d.synth.tail >= SYNTH_QUEUE) break;
        Placement p = schedule_event(d.schedule, d.clock, d.held.ev, d.held.call_s, earliest);
        synth_push(d.synth, {p.frame, d.held.ev.on, d.held.ev.divisor});
        if (p.phrase_start && d.measuring_count < MEASURED)
            d.measuring[static_cast<std::size_t>(d.measuring_count++)] = {p.frame, d.held.call_s};
        d.holding = false;
    }
    d.queue.tail.store(tail, std::memory_order_release);
    bool settled = !d.holding && d.synth.tail == d.synth.head && d.synth.ramp_count == 0;
    if (settled) d.played.store(tail, std::memory_order_release);
}

void note_latency(Device& d, double latency_s) {
    double ms = latency_s * 1000.0;
    SoundDeviceStats& st = d.stats;
    if (st.phrases == 0 || ms < st.latency_min_ms) st.latency_min_ms = ms;
    if (st.phrases == 0 || ms > st.latency_max_ms) st.latency_max_ms = ms;
    if (st.phrases < EDGE_PHRASES) d.first_sum += ms;
    d.last_latencies[static_cast<std::size_t>(st.phrases % EDGE_PHRASES)] = ms;
    d.latency_sum += ms;
    ++st.phrases;
}

// The first samples of phrases that leave with this buffer: a sample leaves with its buffer,
// at its place in it.
void measure(Device& d, std::int64_t first, int count, double leave_s) {
    int kept = 0;
    for (int i = 0; i < d.measuring_count; ++i) {
        Measuring m = d.measuring[static_cast<std::size_t>(i)];
        double offset = m.frame + SYNTH_STEP_HALF - static_cast<double>(first);
        if (offset < count)
            note_latency(d, leave_s + std::max(offset, 0.0) / d.rate - m.call_s);
        else
            d.measuring[static_cast<std::size_t>(kept++)] = m;
    }
    d.measuring_count = kept;
}

void apply_fades(Device& d, float* out, int count) {
    bool closing = d.closing.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        d.gain =
            closing ? std::max(0.0, d.gain - d.gain_step) : std::min(1.0, d.gain + d.gain_step);
        out[i] = static_cast<float>(out[i] * d.gain);
    }
    if (closing && d.gain <= 0.0) d.faded.store(true, std::memory_order_release);
}

void audio_callback(void* user, Uint8* stream, int len) {
    Device& d = *static_cast<Device*>(user);
    double wall = wall_now();
    int frames = len / static_cast<int>(sizeof(float));
    std::int64_t first = d.synth.frame;
    sound_clock_tick(d.clock, wall, first, frames, d.rate);
    take_events(d);
    for (int done = 0; done < frames;) {
        int n = std::min(SCRATCH_FRAMES, frames - done);
        synth_render(d.synth, d.scratch.data(), n);
        apply_fades(d, d.scratch.data(), n);
        std::memcpy(stream + static_cast<std::size_t>(done) * sizeof(float), d.scratch.data(),
                    static_cast<std::size_t>(n) * sizeof(float));
        done += n;
    }
    ++d.stats.buffers;
    d.buffers.store(d.stats.buffers, std::memory_order_release);
    measure(d, first, frames, wall_now());
}

void keep_stats(Device& d) {
    SoundDeviceStats st = d.stats;
    st.sample_rate = d.rate;
    st.buffer_frames = d.clock.frames;
    if (st.phrases > 0) {
        st.latency_mean_ms = d.latency_sum / static_cast<double>(st.phrases);
        std::int64_t n = std::min(st.phrases, EDGE_PHRASES);
        st.latency_first_ms = d.first_sum / static_cast<double>(n);
        double last = 0;
        for (std::int64_t i = 0; i < n; ++i) last += d.last_latencies[static_cast<std::size_t>(i)];
        st.latency_last_ms = last / static_cast<double>(n);
    }
    st.placed_anew = d.schedule.placed_anew;
    st.late_events = d.schedule.late;
    st.dropped_events = d.dropped.load();
    last_stats = st;
}

// Waits until `done`, for as long as the device goes on rendering: on a busy machine its thread
// may run well behind the game's, and what was handed over must still play out whole; a device
// that has stopped is not waited for.
template <typename Done>
void wait_while_rendering(const Device& d, Done done) {
    constexpr double STOPPED_S = 0.5, MOST_S = 10;
    double start = wall_now(), moved = start;
    std::int64_t seen = d.buffers.load(std::memory_order_acquire);
    while (!done()) {
        double now = wall_now();
        std::int64_t buffers = d.buffers.load(std::memory_order_acquire);
        if (buffers != seen) {
            seen = buffers;
            moved = now;
        }
        if (now - moved > STOPPED_S || now - start > MOST_S) return;
        SDL_Delay(1);
    }
}

// On the opener thread: the device, or nothing; the state says which.
void open_device(Device& d) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        d.state.store(DEVICE_ABSENT, std::memory_order_release);
        return;
    }
    // SDL's dummy driver is the documented way to ask for no sound at all; it also corrupts
    // the heap when its device is closed (SDL 2.26), so it is taken at its word.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.state.store(DEVICE_ABSENT, std::memory_order_release);
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = WANT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = WANT_FRAMES;
    want.callback = audio_callback;
    want.userdata = &d;
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (d.id == 0 || have.freq <= 0) {
        if (d.id != 0) SDL_CloseAudioDevice(d.id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.state.store(DEVICE_ABSENT, std::memory_order_release);
        return;
    }
    d.rate = have.freq;
    d.synth = synth_start(have.freq);
    d.schedule = schedule_start(have.freq, have.samples);
    d.gain_step = 1.0 / (FADE_S * have.freq);
    d.state.store(DEVICE_OPEN, std::memory_order_release);
    SDL_PauseAudioDevice(d.id, 0);
}

// Waits for the opener; true when there is a device.
bool opened(Device& d) {
    if (d.opener.joinable()) d.opener.join();
    return d.state.load(std::memory_order_acquire) == DEVICE_OPEN;
}

void forget_device() {
    following_grid = false;
    delete device;
    device = nullptr;
}

} // namespace

bool sound_device_open_soon() {
    if (device) return true;
    quiet_alsa();
    SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    device = new Device;
    try {
        // SDL keeps its error text in storage of the thread that called it, and frees it by
        // itself only on threads it made: this one gives it back as it ends.
        device->opener = std::thread([d = device] {
            open_device(*d);
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        open_device(*device); // no thread to be had: open it here
    }
    return true;
}

bool sound_device_open() {
    sound_device_open_soon();
    if (opened(*device)) return true;
    forget_device();
    return false;
}

void sound_device_event(const BeeperEvent& ev) {
    Device* d = device;
    if (!d) return;
    const int state = d->state.load(std::memory_order_acquire);
    if (state == DEVICE_ABSENT) return;
    double now = wall_now();
    // On the grid an event belongs to its logical time, not to the moment a busy machine let
    // the game thread hand it over; it cannot belong to a moment still to come.
    double at = following_grid
                    ? std::min(now, grid_origin_s + static_cast<double>(ev.time_ms) / 1000.0)
                    : now;
    QueuedEvent q{ev, at};
    std::uint32_t head = d->queue.head.load(std::memory_order_relaxed);
    // The audio thread empties the queue every buffer; a full queue means it is stalled, and
    // it is given a little while before the event is lost.
    double until = now + 0.05;
    while (head - d->queue.tail.load(std::memory_order_acquire) >= QUEUE_SIZE) {
        // Still being opened, the device cannot take it: the game does not wait for it.
        if (state == DEVICE_OPENING || wall_now() > until) {
            d->dropped.fetch_add(1);
            return;
        }
        SDL_Delay(1);
    }
    d->queue.slots[head % QUEUE_SIZE] = q;
    d->queue.head.store(head + 1, std::memory_order_release);
}

void sound_device_follow_grid(double origin_s) {
    following_grid = true;
    grid_origin_s = origin_s;
}

void sound_device_close() {
    Device* d = device;
    if (!d) return;
    if (!opened(*d)) {
        forget_device();
        return;
    }
    // The last tune is still on its way to the speakers: let it play out.
    std::uint32_t head = d->queue.head.load(std::memory_order_relaxed);
    wait_while_rendering(*d, [&] { return d->played.load(std::memory_order_acquire) == head; });
    d->closing.store(true, std::memory_order_release);
    wait_while_rendering(*d, [&] { return d->faded.load(std::memory_order_acquire); });
    {
        QuietStderr quiet;
        SDL_CloseAudioDevice(d->id); // waits for the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    keep_stats(*d);
    forget_device();
}

SoundDeviceStats sound_device_stats() {
    return last_stats;
}
