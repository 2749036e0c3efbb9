// q7: the game in the terminal it is started from, or in a window of its own.
//
//   q7 [OPTIONS] [--] [GAME ARGUMENTS...]     (q7 --help lists the options)
//
// Without a terminal but with a display (started from a desktop's launcher), the window opens
// by itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "apps/q7_options.h"
#include "apps/q7_party.h"
#include "apps/q7_resume.h"
#include "apps/standard_output.h"
#include "game/start.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/catalogue/subtitles.h"
#include "hosts/headless/script_reader.h"
#include "hosts/live/end_signals.h"
#include "hosts/live/scratch_folder.h"
#include "hosts/party/follower_host.h"
#include "hosts/record/kept_games.h"
#include "hosts/record/recorder.h"
#include "hosts/record/recording_host.h"
#include "hosts/record/replay_host.h"
#include "hosts/record/resume_host.h"
#include "hosts/speech/speech_desk.h"
#include "hosts/speech/speech_service.h"
#include "hosts/terminal/codeset.h"
#include "hosts/terminal/renderer.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "platform/disk.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/sjis.h"
#include "players/keys.h"

namespace {

constexpr int STATUS_CANNOT_START = 2;

bool have_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// A replay writes the proofs the game wrote into a folder of its own, so that a proof of the
// player's own in the current folder is never overwritten. The folder goes at the end, and at
// an end by a signal too (hosts/live/scratch_folder.h).
bool enter_scratch_folder(ScratchFolder& scratch, std::string& error) {
    if (scratch.make("q7-replay") && scratch.enter()) return true;
    error = "cannot make a folder for the replay's proof files";
    return false;
}

// How long the start waits for the speech service: enough for the library to start it.
constexpr int SPEECH_ANSWER_WAIT_MS = 3000;

// The language beside the game's Japanese: --lang, or else Q7_LANG; one Q7_LANG names that no
// catalogue holds is said, and the game plays in Japanese alone.
const TextForm* chosen_form(const Q7Options& options) {
    const TextForm* form = nullptr;
    std::string why;
    if (!options.lang.empty()) {
        text_form_for_language(options.lang, form, why);
        return form;
    }
    const char* value = std::getenv("Q7_LANG");
    if (!value || !*value) return nullptr;
    if (!text_form_for_language(value, form, why))
        std::fprintf(stderr, "q7: Q7_LANG: %s: playing in Japanese alone\n", why.c_str());
    return form;
}

void say_no_speech(const std::string& why) {
    std::fprintf(stderr, "q7: no speech service (%s): playing without speech\n", why.c_str());
}

// The game clears its screen at every end but the usage text's, which stays.
bool screen_has_text() {
    for (const auto& row : console().cells)
        for (const Cell& cell : row)
            if (cell.code != ' ') return true;
    return false;
}

// What the voice says last, after what the game said: a listener knows the game is over.
// Written in kana, as the voice is given every text: a Japanese voice may read no kanji.
constexpr const char* SPEECH_FAREWELL = "ゲームを しゅうりょうしました";
constexpr const char* SPEECH_FAREWELL_ENGLISH = "The game has ended";

// A key the player presses stops what is being said; the host's speech keys go to the desk.
struct SpeechKeys : KeyWatcher {
    SpeechService* speaker;
    SpeechDesk& desk;
    SpeechKeys(SpeechService* s, SpeechDesk& d) : speaker(s), desk(d) {}
    void key_pressed() override {
        if (speaker) speaker->key_pressed();
        desk.key_pressed();
    }
    void asked(SpeechAsk ask) override { desk.asked(ask); }
};

} // namespace

int main(int argc, char** argv) {
    Q7Options options;
    std::string error;
    if (!read_q7_options(argc, argv, options, error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
    }
    if (options.help || options.version) {
        std::string text = options.help ? q7_options_help() : q7_version_text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return status_after_output("q7", 0);
    }
    bool in_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    bool in_window = options.window || (!in_terminal && have_display());
    if (!in_window && !in_terminal) {
        std::fputs("q7: needs a terminal on standard input and output\n", stderr);
        return STATUS_CANNOT_START;
    }
    // Nothing is held yet: what may wait (the recording, a zone's rules, the speech service,
    // the terminfo entry) comes first, before anything is made that an end would leave behind,
    // so that an end signal meanwhile ends q7 at once.
    sigset_t unheld;
    pthread_sigmask(SIG_SETMASK, nullptr, &unheld);
    pc_reset();
    TerminalHost terminal;
    WindowHost window;
    LiveHost& live = in_window ? static_cast<LiveHost&>(window) : terminal;
    // Speech first, while the program has one thread: its process is forked from this one (a
    // party's link, joined below, has threads of its own).
    // The transcript's file is looked at now, so that one that cannot be written is said
    // before the game; it is written whole at the end.
    if (!options.transcript_path.empty()) {
        std::string target;
        if (!plain_file_target(options.transcript_path, true, target, error)) {
            std::fprintf(stderr, "q7: cannot write the transcript %s: %s\n",
                         printable(options.transcript_path).c_str(), error.c_str());
            return STATUS_CANNOT_START;
        }
    }
    // Speech: the service is asked before the terminal is taken, so that a missing one is said
    // in a plain line; one that has not answered within a moment may still answer later.
    // In the language asked for, the voice says the game's texts in that language too.
    const TextForm* form = chosen_form(options);
    SpeechService speaker;
    if (form) {
        speaker.set_voice_form(form);
        speaker.set_language(options.lang.empty() ? std::getenv("Q7_LANG") : options.lang);
    }
    bool voiced = false;
    if (options.speak) {
        voiced = speaker.start(SPEECH_ANSWER_WAIT_MS) || speaker.failure().empty();
        if (!voiced) say_no_speech(speaker.failure());
    }
    SpeechDesk desk(voiced ? &speaker : nullptr);
    SpeechKeys speech_keys(voiced ? &speaker : nullptr, desk);
    std::optional<SpeechSubscription> speaking;
    const bool speech_ready = voiced || !options.transcript_path.empty();
    if (speech_ready) live.watch_keys(&speech_keys);

    // A replay: the recording's own clock, time zone and arguments.
    std::optional<ReplayHost> replay;
    // Following a party: the same, from its host.
    std::unique_ptr<PartyLink> link;
    std::optional<FollowerHost> follower;
    ScratchFolder scratch;
    // Read as the game goes, after one look through it all.
    ScriptFile recording_file;
    // A game taken up again: its recording played unseen, then the game live, written after it.
    std::optional<ResumeHost> resume;
    ResumePlan plan;
    Recorder resumed;
    if (options.resume) {
        // Played through once first, in the scratch folder as the replay is, so that a game
        // that has ended or will not play is said before the terminal is taken.
        if (!enter_scratch_folder(scratch, error) ||
            !plan_resume(options.resume_path, plan, error) ||
            !recording_file.open(plan.path, ScriptFile::RECORDING, error)) {
            std::fprintf(stderr, "q7: %s\n", error.c_str());
            return STATUS_CANNOT_START;
        }
        if (plan.zone_unknown)
            std::fprintf(stderr,
                         "q7: the time zone %s is not known here: the game reads local time at "
                         "the recording's offset throughout\n",
                         plan.setup.zone.c_str());
        resume.emplace(live, plan.setup.clock, std::time(nullptr));
        recording_file.feed(*resume);
        recorder_append(resumed, plan.path, plan.fd, plan.end_wait_ms, plan.keys);
        resume->add_recorder(&resumed);
        options.game_arguments = plan.setup.args;
    } else if (!options.replay_path.empty()) {
        replay.emplace(live, 0, options.speed);
        if (!recording_file.open(options.replay_path, ScriptFile::RECORDING, error)) {
            std::fprintf(stderr, "q7: %s\n", error.c_str());
            return STATUS_CANNOT_START;
        }
        const ScriptSetup& setup = recording_file.setup();
        recording_file.feed(*replay);
        replay->set_calendar_start(setup.clock);
        // Local time read by the rules the game was played under, wherever this is.
        if (setup.has_offset && !use_recorded_zone(setup.zone, setup.clock, setup.offset_s))
            std::fprintf(stderr,
                         "q7: the time zone %s is not known here: the replay reads local time "
                         "at the recording's offset throughout\n",
                         setup.zone.c_str());
        options.game_arguments = setup.args;
    } else if (!options.join_address.empty()) {
        link = join_party(options.join_address, unheld, error);
        if (!link) {
            std::fprintf(stderr, "q7: %s\n", error.c_str());
            return STATUS_CANNOT_START;
        }
        follower.emplace(live, *link);
        const ScriptSetup& setup = link->follow().setup();
        follower->set_calendar_start(setup.clock);
        if (setup.has_offset && !use_recorded_zone(setup.zone, setup.clock, setup.offset_s))
            std::fprintf(stderr,
                         "q7: the time zone %s is not known here: the game reads local time "
                         "at the host's offset throughout\n",
                         setup.zone.c_str());
        options.game_arguments = setup.args;
    } else {
        // Names come in the locale's character set, as the terminal's keys do.
        for (std::string& argument : options.game_arguments)
            argument = locale_text_to_utf8(argument);
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : options.game_arguments)
        arguments.push_back(utf8_to_sjis(argument));

    // Subtitles beside the screen, in the language asked for.
    std::optional<Subtitles> subtitles;
    std::optional<SpeechSubscription> subtitled;
    if (form) {
        subtitles.emplace(*form);
        terminal.show_subtitles(&*subtitles);
    }
    // A game taken up again is heard and subtitled from where it goes on live, and writes its
    // proofs from there on in the folder it was taken up in.
    const auto hear = [&] {
        if (speech_ready) speaking.emplace(&desk);
        if (subtitles) subtitled.emplace(&*subtitles);
    };
    if (resume)
        resume->on_live = [&] {
            scratch.remove();
            hear();
        };
    else
        hear();

    if (!(in_window ? window.prepare(error) : terminal.prepare(error))) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
    }

    // Held from here until the host's handlers are in: an end signal meanwhile waits for them,
    // and finds the replay's folder made and known, or not made at all. A start that fails before
    // then ends with them still held: what waits (a SIGXFSZ of the recording's own write) is no
    // end by the signal's default. Nothing here waits on anything outside, but for the party's
    // Enter, which waits with the signals as they were.
    HeldSignals held_at_start(held_end_signals(), HeldSignals::ONLY_WHEN_RELEASED);
    if ((replay || link) && !enter_scratch_folder(scratch, error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
    }
    // A recording: made before the terminal is taken, so that a file that cannot be made is
    // said plainly.
    Recorder recorder;
    const std::time_t start = std::time(nullptr);
    // A party: its room follows the recording, kept in a file or not.
    PartyHosting party;
    if (options.party && !party.start(options, recorder, error)) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        return STATUS_CANNOT_START;
    }
    if (!options.record_path.empty() &&
        !recorder_open(recorder, options.record_path, start, options.game_arguments)) {
        std::fprintf(stderr, "q7: %s\n", recorder.error.c_str());
        return STATUS_CANNOT_START;
    }
    if (party.started() && options.record_path.empty())
        party.follow(recorder, start, options.game_arguments);
    if (party.started()) {
        const std::string text = party.how_to_join();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        // In the terminal, the players join before the game begins; an end signal meanwhile
        // ends the program as it would anywhere outside the game.
        if (in_terminal && !in_window)
            ask_in_terminal("q7: press Enter to begin the game", held_at_start.before());
    }
    Recorder kept;
    std::string not_kept;

    WindowOptions window_options;
    window_options.aspect = options.aspect;
    if (subtitles) window_options.subtitles = &*subtitles;
    if (!(in_window ? window.open(window_options, error) : terminal.open(error))) {
        std::fprintf(stderr, "q7: %s\n", error.c_str());
        recorder_close(recorder);
        return STATUS_CANNOT_START;
    }
    // Every game played anew is kept too, so that one cut off can be taken up again. Begun once
    // the host's handlers are in, which let a write past `ulimit -f` fail instead of ending the
    // game; a folder that cannot take it is said at the end, and the game plays all the same.
    std::string kept_folder;
    if (!resume && !replay && !follower && kept_games_folder(true, kept_folder, not_kept) &&
        !keep_new_game(kept, kept_folder, start, options.game_arguments))
        not_kept = kept.error;
    held_at_start.release();
    if (party.started()) {
        party.attach(live);
        if (in_window) {
            PartyQr code = party.join_code();
            window.show_code(std::move(code.dark), code.width);
        }
    }
    std::optional<RecordingHost> recording;
    if (resume) {
        set_host(&*resume);
    } else if (replay) {
        replay->begin();
        set_host(&*replay);
    } else if (follower) {
        follower->begin();
        set_host(&*follower);
    } else if (!options.record_path.empty() || party.started() || kept.fd >= 0) {
        const bool recorded = !options.record_path.empty() || party.started();
        recording.emplace(live, start, recorded ? &recorder : nullptr);
        if (kept.fd >= 0) recording->add_recorder(&kept);
        set_host(&*recording);
    } else {
        set_host(&live);
    }
    int status = 0;
    bool game_over = false; // the game ended, by itself or by its window's close
    bool replay_ended = false;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
        game_over = true;
        if (recording) recording->game_ended();
        if (resume && resume->recording()) resume->recording()->game_ended();
    } catch (const ReplayStopped&) {
        replay_ended = true;
    } catch (const ScriptEnded&) {
        replay_ended = true;
    } catch (const FollowEnded&) {
        replay_ended = true;
    } catch (...) {
        party.finish();
        terminal.close();
        window.close();
        throw;
    }
    party.finish();
    // Closed in the middle of the game: the programmable keys get back what they sent before,
    // as at every other end.
    if (in_window && status == WINDOW_CLOSED_STATUS) restore_key_definitions();
    // What the game left in the window (its usage text) is read there, as in a terminal.
    if (in_window && status != WINDOW_CLOSED_STATUS && !replay_ended) window.keep_until_key();
    // While the hosts' handlers are still in, so that an end signal now removes it too.
    scratch.remove();
    terminal.close();
    window.close();
    if (speaking) {
        // Text the game wrote after its last wait.
        speech_cut();
        speaking.reset();
        live.watch_keys(nullptr);
        // A service that answered late with a refusal, stopped answering, broke off or never
        // answered at all is said now.
        if (voiced) {
            if (!speaker.failure().empty())
                say_no_speech(speaker.failure());
            else if (!speaker.answered())
                say_no_speech("it never answered");
            speaker.stop(form ? SPEECH_FAREWELL_ENGLISH : SPEECH_FAREWELL);
        }
    }
    if (terminal.subtitles_had_no_room())
        std::fputs("q7: the subtitles need a terminal of 26 rows or more (28 shows three)\n",
                   stderr);
    subtitled.reset();
    if (!options.transcript_path.empty() &&
        !write_path_whole(options.transcript_path, desk.transcript(), error))
        std::fprintf(stderr, "q7: cannot write the transcript %s: %s\n",
                     printable(options.transcript_path).c_str(), error.c_str());
    set_host(nullptr);
    recorder_close(recorder);
    if (!recorder.error.empty()) std::fprintf(stderr, "q7: %s\n", recorder.error.c_str());
    // A game that ended by itself is not taken up again; one cut off (its window shut) is.
    const bool ended_by_itself = game_over && !(in_window && status == WINDOW_CLOSED_STATUS);
    if (ended_by_itself && kept.fd >= 0) unlink(kept.path.c_str());
    recorder_close(kept);
    if (!not_kept.empty())
        std::fprintf(stderr, "q7: the game was not kept for --resume: %s\n", not_kept.c_str());
    if (resume) {
        if (ended_by_itself && plan.kept) unlink(plan.path.c_str());
        recorder_close(resumed);
        if (!resumed.error.empty()) std::fprintf(stderr, "q7: %s\n", resumed.error.c_str());
    }
    if (!recording_file.error().empty()) {
        std::fprintf(stderr, "q7: %s\n", recording_file.error().c_str());
        return STATUS_CANNOT_START;
    }
    if (link && !link->follow().failure().empty()) {
        std::fprintf(stderr, "q7: %s\n", link->follow().failure().c_str());
        return STATUS_CANNOT_START;
    }
    if (replay_ended) return 0;

    // The usage text stays on the normal screen, above the shell's prompt, in its colours; from
    // a window it goes to the terminal the game was started from, if there is one.
    if (in_window && !isatty(STDOUT_FILENO)) return status;
    std::string last_screen = last_screen_for_terminal(console());
    std::fwrite(last_screen.data(), 1, last_screen.size(), stdout);
    // Beside the game's own usage text, a player who plays by ear learns the speech's keys.
    if (options.speak && screen_has_text()) std::fputs(Q7_SPEECH_KEYS_TEXT, stdout);
    return status_after_output("q7", status);
}
