// q7 in a web page: the game on the web host. The page calls main with the game's arguments
// (taken from its query string) and, at any time, q7_check_proof for a file the player drops.
// What the game says is handed to the page as it is said, for those who play by ear.
//
// Every game is recorded, as q7 --record does it: into a file of the page's own (not the game's
// folder, whose files are offered as proofs), which the page saves for the player on request at
// any time. A recording is a few kilobytes of text, and a game worth keeping is known only
// once it has been played.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "apps/q7_web_follow.h"
#include "apps/q7_web_replay.h"
#include "apps/q7_web_resume.h"
#include "game/start.h"
#include "goals/proof_check.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/catalogue/screen_key.h"
#include "hosts/headless/screen_dump.h"
#include "hosts/record/recorder.h"
#include "hosts/record/recording_host.h"
#include "hosts/sound/synth.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_party.h"
#include "hosts/web/web_speech.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "platform/speech.h"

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
// The key to the screen for the page's panel: a line for each text of the legend, the goal
// ladder, the money column and the bets, as the screen shows it, a tab, its English.
extern "C" EMSCRIPTEN_KEEPALIVE const char* q7_screen_key() {
    static std::string text;
    text.clear();
    static const TextForm* english = find_text_form("en");
    if (!english) return "";
    for (const KeyLine& line : screen_key(console(), *english))
        text += line.shown + "\t" + line.formed + "\n";
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* q7_screen_text() {
    static std::string text;
    text.clear();
    for (int row = 1; row <= SCREEN_ROWS; ++row) text += screen_row_text(row) + "\n";
    return text.c_str();
}

namespace {

WebHost* the_host = nullptr;

// Where the recording goes: a folder of its own, the file named for the moment the game began.
constexpr const char* RECORDING_FOLDER = "/recordings";

std::string recording_path(std::time_t start) {
    std::tm fields{};
    localtime_r(&start, &fields);
    char name[40];
    std::strftime(name, sizeof name, "q7-%Y%m%d-%H%M%S.q7rec", &fields);
    return std::string(RECORDING_FOLDER) + "/" + name;
}

} // namespace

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
    // The page hands over its arguments in UTF-8, as the recording keeps them.
    std::vector<std::string> page_arguments(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (const std::string& argument : page_arguments) arguments.push_back(utf8_to_sjis(argument));

    // The game writes its proof files into its own folder, where the host finds them.
    mkdir("/q7", 0777);
    if (chdir("/q7") != 0) return 2;

    pc_reset();
    // Kept after the game ends, for what the page asks of it then.
    static WebHost web;
    the_host = &web;
    // Every utterance goes to the page, whether or not anyone there listens.
    static WebSpeech speech;

    // --resume PATH: the game this page kept in the browser, left unfinished, taken up again;
    // heard from where it goes on.
    if (page_arguments.size() == 2 && page_arguments[0] == "--resume")
        return resume_web_game(web, speech, page_arguments[1]);
    SpeechSubscription hearing(&speech);

    // q7 --replay FILE at SPEED times the game's pace: a recording dropped on the page.
    if (page_arguments.size() == 3 && page_arguments[0] == "--replay") {
        double speed = std::strtod(page_arguments[2].c_str(), nullptr);
        std::string error = play_web_replay(web, page_arguments[1], speed > 0 ? speed : 1);
        speech_cut();
        web_replay_ended(error.c_str());
        return 0;
    }

    // --follow: the game of a party this page has joined (web/q7-party.js).
    if (page_arguments.size() == 1 && page_arguments[0] == "--follow") {
        const std::string error = play_web_follow(web);
        speech_cut();
        web_follow_ended(error.c_str());
        return 0;
    }

    // A recording that cannot be made leaves the game to be played unrecorded.
    Recorder recorder;
    const std::time_t start = std::time(nullptr);
    const std::string path = recording_path(start);
    mkdir(RECORDING_FOLDER, 0777);
    if (recorder_open(recorder, path, start, page_arguments))
        web_recording_begins(path.c_str());
    else
        web_recording_fails(recorder.error.c_str());
    RecordingHost recording(web, start, recorder.fd >= 0 ? &recorder : nullptr);
    set_host(&recording);
    int status = 0;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
        recording.game_ended();
    }
    // What the game wrote after its last wait is heard too.
    speech_cut();
    recorder_close(recorder);
    if (!recorder.error.empty()) web_recording_fails(recorder.error.c_str());
    web.finish();
    set_host(nullptr);
    web_program_ended(status);
    return status;
}
