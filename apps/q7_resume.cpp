/*
 * Picks the recording to go on with and proves it unfinished by playing it headless to its last
 * key. plan_resume opens a candidate for writing, then look_through replays it and fills in the
 * plan. The replay runs on the program's one game state, title state and PC, which are therefore
 * reset afterwards. On success plan.fd stays open for the caller.
 */
#include "apps/q7_resume.h"

#include <unistd.h>

#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/script_reader.h"
#include "hosts/record/kept_games.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/sjis.h"
#include "wheel/title.h"

namespace {

// The script ran out of keys with the game still going: here, the result hoped for.
constexpr int STATUS_SCRIPT_ENDED = 3;

// Plays the recording at `plan.path` to its end. False with the message when it cannot be
// played or its game ends within it (`ended`).
bool look_through(ResumePlan& plan, bool& ended, std::string& error) {
    ended = false;
    ScriptFile file;
    if (!file.open(plan.path, ScriptFile::RECORDING, error)) return false;
    plan.setup = file.setup();
    plan.zone_unknown = plan.setup.has_offset &&
                        !use_recorded_zone(plan.setup.zone, plan.setup.clock, plan.setup.offset_s);
    HeadlessHost host(plan.setup.clock);
    host.set_keep_records(false);
    file.feed(host);
    std::vector<std::string> arguments;
    for (const std::string& argument : plan.setup.args) arguments.push_back(utf8_to_sjis(argument));
    game = GameState{};
    title_state() = TitleState{};
    const int status = run_headless(host, [&arguments] { program_start(arguments); });
    // The host is local to this function, so nothing may point to it after the return.
    set_host(nullptr);
    // The PC and the game as at power-on again, for the game to be played.
    pc_reset();
    game = GameState{};
    title_state() = TitleState{};
    // Comes before the status check, so that a recording that fails to play is not taken for an
    // ended game, which plan_resume would delete.
    if (!file.error().empty()) {
        error = file.error();
        return false;
    }
    plan.keys = static_cast<long>(host.keys_delivered());
    plan.end_wait_ms = host.end_wait_ms();
    if (status != STATUS_SCRIPT_ENDED) {
        ended = true;
        error = printable(plan.path) + ": this game has ended; q7 --replay shows it";
        return false;
    }
    return true;
}

} // namespace

bool plan_resume(const std::string& file, ResumePlan& plan, std::string& error) {
    std::string folder, why;
    const bool have_folder = kept_games_folder(false, folder, why);
    bool busy = false;
    if (!file.empty()) {
        plan.path = file;
        plan.kept = have_folder && is_kept_game(folder, file);
        plan.fd = open_to_go_on(file, busy, why);
        if (plan.fd < 0) {
            error = "cannot go on with " + printable(file) + ": " + why;
            return false;
        }
        bool ended = false;
        return look_through(plan, ended, error);
    }
    if (!have_folder) {
        error = "no game to resume: " + why;
        return false;
    }
    for (const std::string& path : kept_games(folder)) {
        plan.path = path;
        plan.kept = true;
        plan.fd = open_to_go_on(path, busy, why);
        // One that cannot be opened, such as a game another q7 is playing, is passed over without
        // a message.
        if (plan.fd < 0) continue;
        bool ended = false;
        if (look_through(plan, ended, error)) return true;
        close(plan.fd);
        plan.fd = -1;
        // Ended by itself, yet still there (its end could not remove it): not offered again.
        if (ended) {
            unlink(path.c_str());
            continue;
        }
        // A kept game that does not play ends the search with its error; the remaining ones are
        // not tried in its place.
        error = "the last game, " + error;
        return false;
    }
    error = "no unfinished game to resume in " + printable(folder);
    return false;
}
