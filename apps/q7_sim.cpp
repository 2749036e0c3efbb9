// q7-sim: the whole game on the headless host. Keys come from a script, and the screens and
// the sounds go out as text, so that a run can be read, compared and kept.
//
//   q7-sim [--clock 'YYYY-MM-DD HH:MM:SS'] [--trace] [--speech] [--lang LANG] [--colours]
//          [--script FILE] [--wav FILE] [--record FILE] [--png DIR] [--apng FILE] [--] [ARGS]
//
// A script may set the clock and the game's arguments itself (a recording always does); then
// they are not given here too. --record FILE writes the run as a recording, the keys as they
// were handed to the game.
//
// --speech prints every utterance, what the PC's voice device would have read out of the
// console stream, as "MS say TEXT" when the PC waits after it. With --lang LANG (a catalogue
// of po/, "en"), each is followed by its form in that language, "MS say-LANG TEXT".
// --wav FILE writes the run's sound, from the PC's start to the run's end, as a 16-bit mono
// 48 kHz WAV file, rendered as the sound device plays it.
// --png DIR writes every screen printed as DIR/screen-MS.png, as the PC showed it in dots.
// --apng FILE writes the whole run as an animated PNG: every screen the game showed, at the
// wait it was shown, for exactly as long as it stood.
//
// Exit status: the game's own (1) when it ends, 3 when the script ran out of keys, 2 for a bad
// option or script line, or a WAV or picture file that could not be written.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/help_and_version.h"
#include "apps/option_reader.h"
#include "apps/standard_output.h"
#include "game/start.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/screen_dump.h"
#include "hosts/headless/script_reader.h"
#include "hosts/live/end_signals.h"
#include "hosts/live/unfinished_files.h"
#include "hosts/pictures/png.h"
#include "hosts/pixels/pixels.h"
#include "hosts/record/recorder.h"
#include "hosts/sound/wav.h"
#include "platform/disk.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/sjis.h"
#include "platform/speech.h"

namespace {

constexpr int STATUS_BAD_INPUT = 2;

struct Options {
    std::string clock = "2000-01-01 00:00:00";
    bool clock_given = false;
    std::string record_path; // empty: no recording
    bool trace = false;
    bool speech = false;
    std::string lang = "ja";
    const TextForm* form = nullptr; // the form of --lang, or none for the game's own texts
    bool colours = false;
    bool from_file = false;
    std::string script_path;
    std::string wav_path;                    // empty: no sound file
    std::string png_dir;                     // empty: no pictures of the printed screens
    std::string apng_path;                   // empty: no animation of the run
    std::vector<std::string> game_arguments; // as given, in UTF-8
};

// The trace, the utterances, the sound and the animation are written as they happen and the PC
// keeps no record of its own (no beeper timeline, no announcements, no utterances), so that a
// run of any length holds nothing but the screen.
class SimHost : public HeadlessHost, public SpeechListener {
  public:
    SimHost(std::time_t start, const Options& options) : HeadlessHost(start), options_(options) {
        if (!options.png_dir.empty() || !options.apng_path.empty())
            image_ = std::make_unique<PixelImage>();
        set_keep_records(false);
        if (options.speech) speech_subscribe(this);
        // A file that cannot be begun is said at the end, after the run, as every file's
        // failure is. Its temporary file goes if an end signal comes before it is in place.
        HeldSignals held;
        if (!options.wav_path.empty() && wav.open(options.wav_path))
            wav_unfinished.keep(wav.temporary());
        if (!options.apng_path.empty() && animation.open(options.apng_path))
            animation_unfinished.keep(animation.temporary());
    }
    ~SimHost() override { speech_unsubscribe(this); }

    void heard(const Utterance& utterance) override {
        const std::string text = utterance_utf8(utterance);
        std::printf("%lld say %s\n", static_cast<long long>(utterance.time_ms), text.c_str());
        if (options_.form)
            std::printf("%lld say-%s %s\n", static_cast<long long>(utterance.time_ms),
                        options_.lang.c_str(), form_of_text(*options_.form, text).text.c_str());
    }

    // The screen stands as drawn at every wait: that is when the animation gets a frame.
    void wait_until(std::int64_t deadline_ms) override {
        take_frame();
        HeadlessHost::wait_until(deadline_ms);
    }
    void wait_for_key() override {
        take_frame();
        HeadlessHost::wait_for_key();
    }
    void poll_keys() override {
        take_frame();
        HeadlessHost::poll_keys();
    }

    void take_frame() {
        if (options_.apng_path.empty()) return;
        render_screen(console(), *image_);
        animation.add_frame(*image_, now_ms());
    }

    UnfinishedFile animation_unfinished;
    ApngBuilder animation;
    std::string picture_error; // the first picture that could not be written

    void beeper_changed(const BeeperEvent& event) override {
        if (options_.trace) {
            if (event.on)
                std::printf("%lld tone %d\n", static_cast<long long>(event.time_ms), event.hz);
            else
                std::printf("%lld silence\n", static_cast<long long>(event.time_ms));
        }
        if (!options_.wav_path.empty()) wav.add(event);
    }

    UnfinishedFile wav_unfinished;
    WavWriter wav; // the sound, when a WAV file is asked for

    void announced(const Announcement& a) override {
        if (options_.trace)
            std::printf("%lld announce %s\n", static_cast<long long>(a.time_ms),
                        sjis_to_utf8(a.text).c_str());
    }

    void print_screen(std::int64_t ms) {
        std::printf("--- screen at %lld\n", static_cast<long long>(ms));
        for (int row = 1; row <= SCREEN_ROWS; ++row)
            std::printf("%s\n", screen_row_text(row).c_str());
        if (options_.colours)
            for (int row = 1; row <= SCREEN_ROWS; ++row)
                std::printf("%s\n", screen_row_colours(row).c_str());
        if (!options_.png_dir.empty()) write_picture(ms);
    }

    // DIR/screen-MS.png; a second screen printed at the same time is screen-MS-2.png. The
    // screens come in time order, so the last time is all there is to remember.
    void write_picture(std::int64_t ms) {
        same_time_ = ms == last_picture_ms_ ? same_time_ + 1 : 1;
        last_picture_ms_ = ms;
        std::string name = "screen-" + std::to_string(ms);
        if (same_time_ > 1) name += "-" + std::to_string(same_time_);
        std::string path = (std::filesystem::path(options_.png_dir) / (name + ".png")).string();
        render_screen(console(), *image_);
        std::string why;
        host().file_write_begins();
        const bool written = write_png_file(path, *image_, why);
        host().file_write_ends();
        if (!written && picture_error.empty())
            picture_error = "cannot write the picture " + printable(path) + ": " + why;
    }

  private:
    const Options& options_;
    std::unique_ptr<PixelImage> image_;
    std::int64_t last_picture_ms_ = -1;
    int same_time_ = 0; // pictures at last_picture_ms_
};

bool set_clock(Options& o, const std::string& value, std::string&) {
    o.clock = value;
    o.clock_given = true;
    return true;
}

bool set_lang(Options& o, const std::string& value, std::string& why) {
    o.lang = value;
    return text_form_for_language(value, o.form, why);
}

bool set_script(Options& o, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "needs the name of a file (without --script, the script is standard input)";
        return false;
    }
    o.from_file = true;
    o.script_path = value;
    return true;
}

// In the order the usage line names them; the usage line is all q7-sim says of them.
constexpr OptionRow<Options> SIM_OPTIONS[] = {
    {"--clock", "'YYYY-MM-DD HH:MM:SS'", nullptr, set_clock},
    {"--trace", nullptr, nullptr, nullptr, &Options::trace},
    {"--speech", nullptr, nullptr, nullptr, &Options::speech},
    {"--lang", "LANG", nullptr, set_lang},
    {"--colours", nullptr, nullptr, nullptr, &Options::colours},
    {"--script", "FILE", nullptr, set_script},
    {"--wav", "FILE", nullptr, nullptr, nullptr, &Options::wav_path},
    {"--record", "FILE", nullptr, nullptr, nullptr, &Options::record_path},
    {"--png", "DIR", nullptr, nullptr, nullptr, &Options::png_dir},
    {"--apng", "FILE", nullptr, nullptr, nullptr, &Options::apng_path},
};

// Folders made for a run's files, each that did not stand before, the deepest last; those still
// empty are removed unless kept (never one that held something or stood before).
struct MadeFolders {
    std::vector<std::filesystem::path> made;
    void make(const std::filesystem::path& folder) {
        std::error_code code;
        for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, code);
             at = at.parent_path()) {
            made.insert(made.begin(), at);
            if (at == at.parent_path()) break;
        }
        std::filesystem::create_directories(folder, code);
    }
    void keep() { made.clear(); }
    ~MadeFolders() {
        for (auto at = made.rbegin(); at != made.rend(); ++at) rmdir(at->c_str());
    }
};

std::string usage() {
    return "usage: q7-sim " + options_in_brackets(SIM_OPTIONS, std::size(SIM_OPTIONS)) +
           " [--] [GAME ARGUMENTS...]\n";
}

int bad_input(const std::string& message, bool with_usage = true) {
    std::fprintf(stderr, "q7-sim: %s\n%s", message.c_str(), with_usage ? usage().c_str() : "");
    return STATUS_BAD_INPUT;
}

bool read_sim_options(int argc, char** argv, Options& options, std::string& error) {
    OptionError fault;
    if (read_options(argc, argv, SIM_OPTIONS, std::size(SIM_OPTIONS), options,
                     options.game_arguments, fault))
        return true;
    switch (fault.fault) {
    case OPTION_UNKNOWN: error = "unknown option " + printable(fault.word); break;
    case OPTION_NEEDS_VALUE: error = fault.name + " needs a value"; break;
    case OPTION_TAKES_NO_VALUE: error = fault.name + " takes no value"; break;
    case OPTION_REFUSED: error = fault.name + ": " + fault.why; break;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // An end signal ends q7-sim as it ends q7, and waits while a file is written; a file past
    // the size limit (ulimit -f) fails to be written rather than ending the program. Under
    // Node (the web build's q7-sim) no signal reaches the program: Node itself ends it.
#ifndef __EMSCRIPTEN__
    install_end_handlers(nullptr);
#endif
    int answered = 0;
    const std::string help =
        usage() +
        "       q7-sim --help | --version\n"
        "Plays the game headless on a virtual clock, with keys from a script (FILE, or standard\n"
        "input), and prints the screens it asks for; man q7-sim says more.\n";
    if (answered_help_or_version(argc, argv, "q7-sim", help.c_str(), answered)) return answered;
    Options options;
    std::string error;
    if (!read_sim_options(argc, argv, options, error)) return bad_input(error);

    std::time_t start = 0;
    if (!parse_calendar(options.clock, start))
        return bad_input("--clock needs 'YYYY-MM-DD HH:MM:SS', not '" + printable(options.clock) +
                         "'");

    // Read a few lines at a time as the game takes its keys, after one look through it all.
    ScriptFile script;
    if (!script.open(options.from_file ? options.script_path : "", ScriptFile::SCRIPT, error))
        return bad_input(error, false);

    // The folders made for the pictures go again, empty, when the run fails.
    MadeFolders picture_folders;
    if (!options.png_dir.empty()) {
        picture_folders.make(options.png_dir);
        if (!std::filesystem::is_directory(options.png_dir))
            return bad_input("cannot make the picture folder " + printable(options.png_dir), false);
    }

    SimHost host(start, options);
    const ScriptSetup& setup = script.setup();
    const std::string where =
        options.from_file ? printable(options.script_path) : std::string("standard input");
    // What the script sets is not given twice: one of the two would be played silently wrong.
    if (setup.has_clock) {
        if (options.clock_given)
            return bad_input(where + " sets its own clock: leave out --clock", false);
        start = setup.clock;
        host.set_calendar_start(start);
        // Local time read by the rules the game was played under, wherever this is.
        if (setup.has_offset && !use_recorded_zone(setup.zone, setup.clock, setup.offset_s))
            std::fprintf(stderr,
                         "q7-sim: the time zone %s is not known here: the replay reads local time "
                         "at the recording's offset throughout\n",
                         setup.zone.c_str());
    }
    if (setup.has_args) {
        if (!options.game_arguments.empty())
            return bad_input(where + " sets the game's arguments: give none here", false);
        options.game_arguments = setup.args;
    }
    host.on_screen = [&host](std::int64_t ms) { host.print_screen(ms); };
    script.feed(host);

    Recorder recorder;
    if (!options.record_path.empty()) {
        if (!recorder_open(recorder, options.record_path, start, options.game_arguments))
            return bad_input(recorder.error, false);
        host.on_deliver = [&recorder, &host](const ScriptKey& key) {
            recorder_key(recorder, host.now_ms() - keyboard().last_taken_ms, key);
        };
    }

    // The game reads its command line in the PC's own encoding.
    std::vector<std::string> arguments;
    for (const std::string& argument : options.game_arguments)
        arguments.push_back(utf8_to_sjis(argument));

    int status = run_headless(host, [&arguments] { program_start(arguments); });
    std::int64_t end_ms = logical_now_ms();
    // A game that ended by itself is given a moment more, so that its replay ends the same way.
    recorder_end(recorder, end_ms - keyboard().last_taken_ms + (status == 3 ? 0 : 1));
    host.print_screen(end_ms);
    std::fflush(stdout);
    set_host(nullptr);
    recorder_close(recorder);
    if (!script.error().empty()) return bad_input(script.error(), false);
    if (!recorder.error.empty()) return bad_input(recorder.error, false);
    // Held while a file is put in place, as the game's own files are.
    HeldSignals held;
    const bool wav_written = options.wav_path.empty() || host.wav.finish(end_ms);
    host.wav_unfinished.forget();
    held.release();
    if (!wav_written)
        return bad_input("cannot write the WAV file " + printable(options.wav_path) + ": " +
                             host.wav.error(),
                         false);
    if (!host.picture_error.empty()) return bad_input(host.picture_error, false);
    picture_folders.keep();
    if (!options.apng_path.empty()) {
        host.take_frame(); // the screen as the run left it
        HeldSignals held_for_animation;
        const bool written = host.animation.finish_file(end_ms);
        host.animation_unfinished.forget();
        held_for_animation.release();
        if (!written)
            return bad_input("cannot write the animation " + printable(options.apng_path) + ": " +
                                 host.animation.error(),
                             false);
    }
    return status_after_output("q7-sim", status);
}
