// q7 in a web page: the game on the web host. The page calls main with the game's arguments
// (taken from its query string) and, at any time, q7_check_proof for a file the player drops.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/start.h"
#include "goals/proof_check.h"
#include "hosts/headless/screen_dump.h"
#include "hosts/sound/synth.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_host.h"
#include "platform/pc.h"
#include "platform/sjis.h"

// The proof checker's one line for the file `name` of `length` bytes. The text lives until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* q7_check_proof(const char* bytes, int length,
                                                           const char* name) {
    static std::string line;
    std::string_view file(bytes, static_cast<std::size_t>(length));
    line = describe_proof(name, check_proof(file, name));
    return line.c_str();
}

// The screen as text, its 25 rows one a line: for reading it aloud, copying it, and tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* q7_screen_text() {
    static std::string text;
    text.clear();
    for (int row = 1; row <= SCREEN_ROWS; ++row) text += screen_row_text(row) + "\n";
    return text.c_str();
}

namespace {
WebHost* the_host = nullptr;
}

// What the sound did so far: "events E late L phrases P latency MIN..MAX ms".
extern "C" EMSCRIPTEN_KEEPALIVE const char* q7_sound_stats() {
    static char line[160];
    if (!the_host) return "";
    const WebSound& s = the_host->sound();
    std::snprintf(line, sizeof line, "events %lld late %lld phrases %lld latency %.2f..%.2f ms",
                  static_cast<long long>(s.events), static_cast<long long>(s.late_events),
                  static_cast<long long>(s.phrases), s.latency_min_ms, s.latency_max_ms);
    return line;
}

// The samples the page's audio output is given for a timeline of `count` events (time in ms,
// on or off, Hz: three doubles each), rendered as the live host renders them, from time 0 to
// `end_ms`. The samples live until the next call; `*frames` tells how many there are.
extern "C" EMSCRIPTEN_KEEPALIVE const float*
q7_render_timeline(const double* events, int count, double end_ms, int sample_rate, int* frames) {
    static std::vector<float> samples;
    std::vector<BeeperEvent> timeline;
    int divisor = BEEPER_MAX_DIVISOR; // a silence keeps the divisor of the tone before it
    for (int i = 0; i < count; ++i) {
        BeeperEvent event{};
        event.time_ms = static_cast<std::int64_t>(events[3 * i]);
        event.on = events[3 * i + 1] != 0;
        event.hz = static_cast<int>(events[3 * i + 2]);
        if (event.on) divisor = beeper_divisor(event.hz);
        event.divisor = divisor;
        timeline.push_back(event);
    }
    samples = synth_render_timeline(timeline, static_cast<std::int64_t>(end_ms), sample_rate,
                                    WEB_SOUND_CHUNK);
    *frames = static_cast<int>(samples.size());
    return samples.data();
}

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_sjis(argv[i]));

    // The game writes its proof files into its own folder, where the host finds them.
    mkdir("/q7", 0777);
    if (chdir("/q7") != 0) return 2;

    pc_reset();
    // Kept after the game ends, for what the page asks of it then.
    static WebHost web;
    the_host = &web;
    set_host(&web);
    int status = 0;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    web.finish();
    set_host(nullptr);
    web_program_ended(status);
    return status;
}
