// libFuzzer target: the reader of scripts and recordings, fed any bytes. Whatever comes in, a
// message quotes nothing that could steer a terminal, a script read whole and one read from
// its file as the game goes give the same keys, every key and argument written back as a
// script line reads back as itself, and the recording's time zone, taken up as a replay takes
// it, opens no file outside the zone folder (by what the process really opens).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "fuzz/opened_files.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "platform/keyboard.h"
#include "platform/printable.h"

namespace {

bool same_key(const ScriptKey& a, const ScriptKey& b) {
    return a.bytes == b.bytes && a.pc_key == b.pc_key && a.wait_ms == b.wait_ms &&
           a.screen_before == b.screen_before;
}

} // namespace

// What taking up a recording's zone may open: that zone's rules.
const std::vector<std::string> ZONE_FOLDER_ONLY = {"/usr/share/zoneinfo/"};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Local time from a zone's rules from the start, not from the machine's /etc/localtime.
    setenv("TZ", "UTC0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    HeadlessHost whole(0);
    ScriptSetup setup;
    std::string error;
    const bool loaded = load_script(text, whole, error, nullptr, &setup);
    check(loaded == error.empty(), "a refusal without its message, or a message without one");
    check(fit_for_a_terminal(error), "a message quotes a control byte");
    check(error.size() < 400, "a message quotes a long line whole");
    if (loaded && setup.has_offset) {
        // As q7-sim, q7-proof and q7 take it up to replay the recording, in a process of its
        // own so that the zone of one input is not the next one's.
        const std::string opened = opened_outside(ZONE_FOLDER_ONLY, [&setup] {
            use_recorded_zone(setup.zone, setup.clock, setup.offset_s);
            std::tm fields{};
            localtime_r(&setup.clock, &fields);
        });
        if (!opened.empty()) std::fprintf(stderr, "opened: %s\n", printable(opened).c_str());
        check(opened.empty(), "a recording's zone opens a file outside the zone folder");
    }

    // The same bytes as a file, read as the game goes.
    const int fd = memfd_create("script", 0);
    check(fd >= 0, "memfd");
    check(write(fd, text.data(), text.size()) == static_cast<ssize_t>(size), "memfd write");
    ScriptFile file;
    std::string file_error;
    const bool opened =
        file.open("/proc/self/fd/" + std::to_string(fd), ScriptFile::SCRIPT, file_error);
    close(fd);
    check(opened == loaded, "the file is read otherwise than the text");
    check(fit_for_a_terminal(file_error), "a message about a file quotes a control byte");
    if (!loaded) return 0;

    const std::vector<ScriptKey> keys = keys_handed_over(whole);
    HeadlessHost streamed(0);
    file.feed(streamed);
    const std::vector<ScriptKey> streamed_keys = keys_handed_over(streamed);
    check(file.error().empty(), "a file checked whole fails as it is read again");
    check(keys.size() == streamed_keys.size(), "the file gives another number of keys");
    for (std::size_t i = 0; i < keys.size(); ++i)
        check(same_key(keys[i], streamed_keys[i]), "the file gives another key");
    check(keys.size() <= size, "more keys than bytes");

    // Written back and read again: the same keys, the same arguments (arguments too long for
    // a line are never recorded).
    if (script_args_line(setup.args).size() > SCRIPT_LINE_MAX) return 0;
    std::string again = "clock 2024-05-06 07:08:09 +0900\n" + script_args_line(setup.args) + "\n";
    for (const ScriptKey& key : keys) {
        check(key.wait_ms >= 0, "a wait before its key");
        check(key.pc_key >= 0 && key.pc_key <= KEY_NUMBER_COUNT, "no key of the PC");
        if (key.wait_ms) again += "wait " + std::to_string(key.wait_ms % WAIT_LINE_MAX_MS) + "\n";
        again += script_key_line(key) + "\n";
    }
    HeadlessHost back(0);
    ScriptSetup setup_back;
    std::string back_error;
    check(load_script(again, back, back_error, nullptr, &setup_back),
          "a line written back is refused");
    check(setup_back.args == setup.args, "arguments written back read otherwise");
    const std::vector<ScriptKey> keys_back = keys_handed_over(back);
    check(keys_back.size() == keys.size(), "keys written back are another number");
    for (std::size_t i = 0; i < keys.size(); ++i)
        check(keys_back[i].bytes == keys[i].bytes && keys_back[i].pc_key == keys[i].pc_key,
              "a key written back reads as another");
    return 0;
}
