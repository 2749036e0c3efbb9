/*
 * Waits until a party's stream has delivered the game's setup, then runs the game on a host fed
 * from that same source. The setup's clock, zone and arguments are in place before program_start,
 * so the game begins under the recorded conditions. A failure during play is read from the
 * PartyFollow once the host is taken down.
 */
#include "apps/q7_web_follow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "game/start.h"
#include "hosts/headless/headless.h"
#include "hosts/party/follower_host.h"
#include "hosts/web/web_party.h"
#include "platform/host.h"
#include "platform/sjis.h"

namespace {

// The followed game's proof files are the host's players', not this page's player's.
constexpr const char* FOLLOW_FOLDER = "/party";
// How long the host has to send the recording's first lines.
constexpr int SET_UP_WAIT_MS = 15000;

} // namespace

std::string play_web_follow(WebHost& web) {
    static WebPartySource source;
    web_party = &source;
    mkdir(FOLLOW_FOLDER, 0777);
    if (chdir(FOLLOW_FOLDER) != 0) return "cannot make a folder for the party's game";
    web.keep_files();
    PartyFollow& follow = source.follow();
    // The limit is tested after the pump, in 20 ms steps: at 15000 the loop still waits once more,
    // at 15020 it gives up.
    for (int waited = 0; !follow.set_up(); waited += 20) {
        if (!source.pump()) return follow.failure();
        if (waited > SET_UP_WAIT_MS) return "the party sent no game";
        web.wait_live_until(web.now_ms() + 20);
    }
    const ScriptSetup& setup = follow.setup();
    FollowerHost follower(web, source);
    follower.set_calendar_start(setup.clock);
    if (setup.has_offset) use_recorded_zone(setup.zone, setup.clock, setup.offset_s);
    std::vector<std::string> arguments;
    for (const std::string& argument : setup.args) arguments.push_back(utf8_to_sjis(argument));
    follower.begin();
    set_host(&follower);
    try {
        program_start(arguments);
    } catch (const ProgramEnd&) {
    } catch (const ScriptEnded&) {
    } catch (const FollowEnded&) {
    }
    web.finish();
    // The follower is a local, so the host pointer is cleared before it goes out of scope.
    set_host(nullptr);
    return follow.failure();
}
