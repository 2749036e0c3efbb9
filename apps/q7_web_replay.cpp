#include "apps/q7_web_replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "game/start.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "hosts/record/replay_host.h"
#include "platform/host.h"
#include "platform/sjis.h"

namespace {

// A replay's proof files go into a folder of their own, never among the page's proofs.
constexpr const char* REPLAY_FOLDER = "/replay";

} // namespace

std::string play_web_replay(WebHost& web, const std::string& path, double speed) {
    mkdir(REPLAY_FOLDER, 0777);
    if (chdir(REPLAY_FOLDER) != 0) return "cannot make a folder for the replay";
    web.keep_files();
    ReplayHost replay(web, 0, speed);
    ScriptFile recording;
    std::string error;
    if (!recording.open(path, ScriptFile::RECORDING, error)) return error;
    const ScriptSetup& setup = recording.setup();
    recording.feed(replay);
    replay.set_calendar_start(setup.clock);
    // Local time by the rules the game was played under, or at the recording's offset
    // throughout where the page knows no such zone.
    if (setup.has_offset) use_recorded_zone(setup.zone, setup.clock, setup.offset_s);
    std::vector<std::string> arguments;
    for (const std::string& argument : setup.args) arguments.push_back(utf8_to_sjis(argument));
    replay.begin();
    set_host(&replay);
    try {
        program_start(arguments);
    } catch (const ProgramEnd&) {
    } catch (const ReplayStopped&) {
    } catch (const ScriptEnded&) {
    }
    web.finish();
    set_host(nullptr);
    return recording.error();
}
