/*
 * Checks a kept recording, feeds it to a host that replays it, and goes on recording into the same
 * file. One run of program_start covers the replayed and the live part, so the game's state is
 * rebuilt by playing, not loaded. The on_live callback marks the change between them.
 */
#include "apps/q7_web_resume.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "apps/q7_resume.h"
#include "game/start.h"
#include "hosts/headless/script_reader.h"
#include "hosts/record/recorder.h"
#include "hosts/record/resume_host.h"
#include "hosts/web/web_bridge.h"
#include "platform/pc.h"
#include "platform/sjis.h"

namespace {

// The proofs the replayed part writes go here, so that the page does not offer them again.
constexpr const char* RESUME_FOLDER = "/q7-resumed";
constexpr const char* GAME_FOLDER = "/q7";

} // namespace

int resume_web_game(WebHost& web, SpeechListener& hearing, const std::string& path) {
    mkdir(RESUME_FOLDER, 0777);
    ResumePlan plan;
    ScriptFile file;
    std::string error;
    if (chdir(RESUME_FOLDER) != 0 || !plan_resume(path, plan, error) ||
        !file.open(path, ScriptFile::RECORDING, error)) {
        // The chdir above may have succeeded before the plan or the file was refused, so the
        // working folder is put back.
        if (chdir(GAME_FOLDER) != 0) error += " (and the game's folder is gone)";
        web_resume_refused(error.c_str());
        return 2;
    }
    ResumeHost resume(web, plan.setup.clock, std::time(nullptr));
    file.feed(resume);
    Recorder recorder;
    recorder_append(recorder, path, plan.fd, plan.end_wait_ms, plan.keys);
    resume.add_recorder(&recorder);
    // Empty until on_live fills it; declared out here so that the subscription outlasts the
    // callback and still stands at speech_cut below.
    std::optional<SpeechSubscription> heard;
    resume.on_live = [&] {
        std::error_code ignored;
        // The folder is left before it is deleted, so relative paths resolve in the game's folder
        // from here on. The error_code overloads report failure without throwing into the running
        // game.
        std::filesystem::current_path(GAME_FOLDER, ignored);
        std::filesystem::remove_all(RESUME_FOLDER, ignored);
        heard.emplace(&hearing);
    };
    web_recording_begins(path.c_str());
    std::vector<std::string> arguments;
    for (const std::string& argument : plan.setup.args) arguments.push_back(utf8_to_sjis(argument));
    set_host(&resume);
    int status = 0;
    try {
        program_start(arguments);
    } catch (const ProgramEnd& end) {
        status = end.status;
        if (resume.recording()) resume.recording()->game_ended();
    }
    speech_cut();
    recorder_close(recorder);
    if (!recorder.error.empty()) web_recording_fails(recorder.error.c_str());
    web.finish();
    set_host(nullptr);
    web_program_ended(status);
    return status;
}
