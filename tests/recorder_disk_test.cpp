// A recording and a disk that refuses it: begun, it replaces what was at its path only once
// its first lines are on the disk; refused later, it is taken back to its last whole key, so
// that it still plays up to there, and the recorder says so.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/record/recorder.h"
#include "tests/goals_folder.h"

namespace {

// Files of this process may grow to `bytes` at most while one lives (as under ulimit -f); a
// write past it fails instead of ending the process.
struct SizeLimit {
    rlimit before{};
    struct sigaction signal_before {};
    explicit SizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &signal_before);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &signal_before, nullptr);
    }
};

ScriptKey typed(const char* bytes) {
    ScriptKey key;
    key.bytes = bytes;
    return key;
}

TEST(RecorderDisk, ARecordingTheDiskRefusesLaterStillPlaysUpToItsLastWholeKey) {
    GameFolder folder;
    const std::string header = recording_header(0, {});
    // Room for the first lines and two keys' lines ("wait 100\nkey 5\n" is 15 bytes), and part
    // of the third's.
    SizeLimit limit(header.size() + 2 * 15 + 7);
    Recorder recorder;
    ASSERT_TRUE(recorder_open(recorder, "game.q7rec", 0, {})) << recorder.error;
    for (int i = 0; i < 5; ++i) recorder_key(recorder, 100, typed("5"));
    recorder_close(recorder);
    EXPECT_EQ(recorder.keys, 2);
    EXPECT_EQ(recorder.error,
              "the disk refused the recording game.q7rec (File too large) after 2 keys: it plays "
              "up to there");
    const std::string kept = file_bytes("game.q7rec");
    EXPECT_EQ(kept, header + "wait 100\nkey 5\nwait 100\nkey 5\n");
    HeadlessHost replay(0);
    ScriptSetup setup;
    std::string error;
    EXPECT_TRUE(load_script(kept, replay, error, nullptr, &setup)) << error;
}

TEST(RecorderDisk, ARecordingThatCannotBeBegunLeavesTheOldFileAlone) {
    GameFolder folder;
    write_bytes("game.q7rec", "an older recording\n");
    {
        SizeLimit limit(10);
        Recorder recorder;
        EXPECT_FALSE(recorder_open(recorder, "game.q7rec", 0, {}));
        EXPECT_EQ(recorder.error, "cannot make the recording game.q7rec: File too large");
        EXPECT_LT(recorder.fd, 0);
    }
    EXPECT_EQ(folder.names(), std::set<std::string>{"game.q7rec"});
    EXPECT_EQ(file_bytes("game.q7rec"), "an older recording\n");
}

// Arguments whose line could not be read back (past the longest line of a script) make no
// recording, rather than one that no replay could read.
TEST(RecorderDisk, ArgumentsTooLongToReadBackMakeNoRecording) {
    GameFolder folder;
    Recorder recorder;
    EXPECT_FALSE(recorder_open(recorder, "game.q7rec", 0, {std::string(2000, '\x01')}));
    EXPECT_EQ(recorder.error, "cannot make the recording game.q7rec: the game's arguments are "
                              "longer than a line of it may be");
    EXPECT_TRUE(folder.names().empty());
    EXPECT_TRUE(recorder_open(recorder, "game.q7rec", 0, {std::string(1000, '\x01')}));
    recorder_close(recorder);
}

} // namespace
