#include "apps/q7_proof_replay.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/standard_output.h"
#include "game/start.h"
#include "goals/proof_check.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "hosts/live/end_signals.h"
#include "hosts/live/scratch_folder.h"
#include "platform/disk.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/sjis.h"

namespace {

constexpr int STATUS_NOT_REACHED = 1;
constexpr int STATUS_BAD_RECORDING = 2;
// A proof file is a few hundred bytes.
constexpr std::size_t PROOF_MAX_BYTES = 1u << 20;

bool read_bounded(const std::string& path, std::size_t limit, std::string& bytes,
                  std::string& why) {
    if (read_plain_file(path, limit, bytes, why)) return true;
    why = why == "is too large" ? why : "cannot be read: " + why;
    return false;
}

// Every file the game wrote in its folder, each version once, looked at as each write ends: a
// later award of the same goal replaces a file, and the proof asked about may be the earlier one.
struct Written {
    std::string name, bytes;
    std::int64_t at_ms; // the game's time when it was written
};
struct FolderWatch {
    std::filesystem::path folder;
    // The latest known state of one file name; a difference in inode, size or time marks a new
    // version.
    struct Seen {
        std::string name;
        ino_t inode;
        off_t size;
        long long mtime_ns;
    };
    // One entry for each name, brought up to date in place, while `written` keeps the older
    // versions as well.
    std::vector<Seen> seen;
    std::vector<Written> written;

    void look(std::int64_t now_ms) {
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
            std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.') continue; // a file still being written
            struct stat st {};
            if (stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            Seen now{name, st.st_ino, st.st_size,
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
            bool known = false;
            for (Seen& s : seen)
                if (s.name == name) {
                    known =
                        s.inode == now.inode && s.size == now.size && s.mtime_ns == now.mtime_ns;
                    s = now;
                }
            if (known) continue;
            if (std::none_of(seen.begin(), seen.end(),
                             [&](const Seen& s) { return s.name == name; }))
                seen.push_back(now);
            std::string bytes, why;
            if (!read_bounded(entry.path().string(), PROOF_MAX_BYTES, bytes, why)) continue;
            bool have = false;
            for (const Written& w : written) have = have || (w.name == name && w.bytes == bytes);
            if (!have) written.push_back({name, bytes, now_ms});
        }
    }
};

// The headless host, looking into the game's folder whenever the game has written a file.
class WatchingHost : public HeadlessHost {
  public:
    explicit WatchingHost(FolderWatch& watch) : HeadlessHost(0), watch_(watch) {}
    void file_write_ends() override {
        HeadlessHost::file_write_ends();
        watch_.look(now_ms());
    }

  private:
    FolderWatch& watch_;
};

// The game's time of a proof: when the game wrote it. (Its local time could be any of two
// moments in the hour that a zone's clocks are set back.)
std::string game_time(std::int64_t ms) {
    const long long seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// A file name as a person reads it: no control character reaches the terminal.
std::string shown(const std::string& name) {
    return printable(name, std::string::npos);
}

} // namespace

int replay_proofs(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: q7-proof --replay RECORDING PROOF...\n"
                   "Plays the recording and says of each proof file whether it writes exactly "
                   "that file;\nexit status 0 when it writes them all.\n",
                   stderr);
        return STATUS_BAD_RECORDING;
    }
    const std::string recording = argv[2];
    // Read as the game goes, after one look through it all; the game keeps no records.
    ScriptFile recording_file;
    std::string error, why;
    if (!recording_file.open(recording, ScriptFile::RECORDING, error)) {
        std::fprintf(stderr, "q7-proof: %s\n", error.c_str());
        return STATUS_BAD_RECORDING;
    }
    const ScriptSetup& setup = recording_file.setup();
    FolderWatch watch;
    WatchingHost host(watch);
    host.set_keep_records(false);
    recording_file.feed(host);
    host.set_calendar_start(setup.clock);
    // Local time read by the rules the game was played under, wherever this is.
    if (setup.has_offset && !use_recorded_zone(setup.zone, setup.clock, setup.offset_s))
        std::fprintf(stderr,
                     "q7-proof: the time zone %s is not known here: the replay reads local time "
                     "at the recording's offset throughout\n",
                     setup.zone.c_str());

    // The proofs are read before the game runs, from where they were named.
    std::vector<std::string> proofs(static_cast<std::size_t>(argc - 3));
    std::vector<std::string> unreadable(proofs.size());
    for (int i = 3; i < argc; ++i)
        if (!read_bounded(argv[i], PROOF_MAX_BYTES, proofs[static_cast<std::size_t>(i - 3)], why))
            unreadable[static_cast<std::size_t>(i - 3)] = why;

    // The game writes its proofs into a folder of its own, so none of the player's is touched.
    // It goes however the program ends: an end signal meanwhile removes it from its handler,
    // and a proof past the size limit (ulimit -f) fails as on a full disk.
    bool replayed = false;
    {
        HeldSignals held;
        ScratchFolder scratch;
        if (!scratch.make("q7-proof")) {
            std::fputs("q7-proof: cannot make a folder to replay in\n", stderr);
            return STATUS_BAD_RECORDING;
        }
        install_end_handlers(nullptr);
        held.release();
        watch.folder = scratch.path();
        if (scratch.enter()) {
            std::vector<std::string> arguments;
            for (const std::string& argument : setup.args)
                arguments.push_back(utf8_to_sjis(argument));
            run_headless(host, [&arguments] { program_start(arguments); });
            set_host(nullptr);
            watch.look(host.now_ms());
            replayed = true;
        }
        // While the handlers are still in, so that an end signal now removes it too.
        scratch.remove();
        remove_end_handlers();
    }
    if (!replayed) {
        std::fputs("q7-proof: cannot replay in a folder of its own\n", stderr);
        return STATUS_BAD_RECORDING;
    }
    if (!recording_file.error().empty()) {
        std::fprintf(stderr, "q7-proof: %s\n", recording_file.error().c_str());
        return STATUS_BAD_RECORDING;
    }

    bool all = true;
    for (std::size_t i = 0; i < proofs.size(); ++i) {
        const std::string name = shown(argv[i + 3]);
        if (!unreadable[i].empty()) {
            all = false;
            std::printf("%s: NOT reached: the file %s\n", name.c_str(), unreadable[i].c_str());
            continue;
        }
        const Written* match = nullptr;
        for (const Written& w : watch.written)
            if (w.bytes == proofs[i]) match = &w;
        if (!match) {
            all = false;
            std::printf("%s: NOT reached by this recording\n", name.c_str());
            continue;
        }
        std::printf("%s: reached by play in %s at %s of the game\n", name.c_str(),
                    shown(recording).c_str(), game_time(match->at_ms).c_str());
    }
    return status_after_output("q7-proof", all ? 0 : STATUS_NOT_REACHED);
}
