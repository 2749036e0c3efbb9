/*
 * Turns raw bytes into one game: arguments first, then timed keys queued on a HeadlessHost, then
 * program_start run on freshly reset global state. check_invariants looks at that state at each
 * key request and once more at the end, until a first fault is kept. The folder functions move the
 * process into a temporary directory and back.
 */
#include "fuzz/game_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "wheel/title.h"

namespace {

std::string scratch_folder;
int home_folder = -1;

void remove_scratch_folder() {
    std::error_code ignored;
    if (!scratch_folder.empty()) std::filesystem::remove_all(scratch_folder, ignored);
}

} // namespace

bool enter_scratch_folder() {
    if (scratch_folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/q7-run.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in
        // NUL.
        name.push_back(0);
        if (!mkdtemp(name.data())) return false;
        scratch_folder = name.data();
        std::atexit(remove_scratch_folder);
    }
    // Opened before the chdir, so that leave_scratch_folder can return through the descriptor.
    if (home_folder < 0) home_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return chdir(scratch_folder.c_str()) == 0;
}

void leave_scratch_folder() {
    if (home_folder >= 0 && fchdir(home_folder) != 0) std::abort();
}

GameRun run_game_from_bytes(const std::uint8_t* data, std::size_t size,
                            std::int64_t time_limit_ms) {
    GameRun run;
    std::size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : -1; };

    std::vector<std::string> arguments;
    int count = next();
    // A count byte of 23 gives three arguments; an empty input makes the count -1 and gives none.
    for (int i = 0; count > 0 && i < count % 10; ++i) {
        int length = next();
        if (length < 0) break;
        std::string text;
        for (int j = 0; j < length % 24 && at < size; ++j) text += static_cast<char>(data[at++]);
        arguments.push_back(utf8_to_sjis(text));
    }

    HeadlessHost host(946684800); // 2000-01-01 00:00:00 UTC
    host.set_time_limit(time_limit_ms);
    int wait = 0;
    for (int byte = next(); byte >= 0; byte = next()) {
        if (byte == 0xFF) {
            // next() has already moved `at` on, so data[at - 1] is the byte it returned: FF 05 FF
            // 0A 41 waits 150 ms before 'A'.
            wait += 10 * (next() < 0 ? 0 : data[at - 1]);
            continue;
        }
        if (byte == 0xFE) {
            int n = next();
            host.add_pc_key((n < 0 ? 0 : n) % 31 + 1, wait);
        } else {
            host.add_bytes(std::string(1, static_cast<char>(byte)), wait);
        }
        wait = 0;
        ++run.keys;
    }
    host.set_end_wait(wait);
    host.on_key_request = [&run] {
        if (run.fault.empty()) run.fault = check_invariants(run.watch);
    };

    // Cleared before the run and not after it, because q7-make-corpus reads `game` once this has
    // returned.
    game = GameState{};
    title_state() = TitleState{}; // so that a run replays the same from its bytes alone
    run.status = run_headless(host, [&arguments] { program_start(arguments); });
    // The game may have changed its state since its last key request.
    if (run.fault.empty()) run.fault = check_invariants(run.watch);
    run.virtual_ms = host.now_ms();
    run.keys_taken = static_cast<long>(host.keys_delivered());
    return run;
}
