// Proofs checked by playing: a recording that reaches a goal, made headless from a script of
// exact hits, replays to the very proof file; q7-proof --replay accepts that file and refuses
// the same proof with one digit changed, a proof from another recording, and a recording of
// another version.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "tests/exact_hits.h"
#include "tests/goals_folder.h"
#include "tests/spin_course.h"
#include "wheel/title.h"

namespace {

struct Command {
    int status = -1;
    std::string output;
};

// Runs a shell command line in the current folder: its status and standard output.
Command run_command(const std::string& command) {
    Command r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

const std::string BIN = Q7_BINARY_DIR;

struct ProofReplay : ::testing::Test {
    GameFolder folder;

    // Plays `script` with q7-sim in folder `name`, recording it there: the recording's path.
    std::string record(const std::string& name, const char* clock) {
        std::filesystem::create_directory(name);
        write_bytes(name + "/hits.txt", exact_hits(clock));
        Command sim = run_command("cd " + name + " && " + BIN + "/q7-sim --clock '" + clock +
                                  "' --script hits.txt --record game.q7rec");
        EXPECT_EQ(sim.status, 1) << sim.output.substr(
            sim.output.size() > 2000 ? sim.output.size() - 2000 : 0);
        EXPECT_TRUE(std::filesystem::exists(name + "/8m_clear.txt")) << "no goal reached";
        return name + "/game.q7rec";
    }
};

TEST_F(ProofReplay, ARecordingThatReachesAGoalWritesThatVeryProofAgain) {
    const std::string recording = record("first", "2024-05-06 07:08:09");
    const std::string proof = file_bytes("first/8m_clear.txt");

    // Replayed by q7-sim in another folder: the same file, its random letters included.
    std::filesystem::create_directory("again");
    Command again = run_command("cd again && " + BIN + "/q7-sim --script ../" + recording);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(file_bytes("again/8m_clear.txt"), proof);

    Command check = run_command(BIN + "/q7-proof --replay " + recording + " first/8m_clear.txt");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("first/8m_clear.txt: reached by play in " + recording + " at 00:"),
              std::string::npos)
        << check.output;
    // The check plays in a folder of its own: nothing is written beside the player's files.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"first", "again"}));

    // One digit of the date changed: a file no play of this recording writes.
    std::string forged = proof;
    const std::size_t digit = forged.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos);
    forged[digit] = forged[digit] == '9' ? '8' : static_cast<char>(forged[digit] + 1);
    write_bytes("forged.txt", forged);

    // A genuine proof, but of another game.
    const std::string other = record("other", "2024-05-07 21:00:00");

    Command refused = run_command(BIN + "/q7-proof --replay " + recording +
                                  " forged.txt other/8m_clear.txt first/8m_clear.txt");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("forged.txt: NOT reached by this recording"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("other/8m_clear.txt: NOT reached by this recording"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("first/8m_clear.txt: reached by play"), std::string::npos)
        << refused.output;
    // Checked against its own recording, the other proof is reached.
    EXPECT_EQ(run_command(BIN + "/q7-proof --replay " + other + " other/8m_clear.txt").status, 0);
}

TEST_F(ProofReplay, ARecordingOfAnotherVersionOrDamagedIsNotPlayed) {
    const std::string recording = record("first", "2024-05-06 07:08:09");
    std::string text = file_bytes(recording);
    const std::size_t version_end = text.find('\n');

    struct Case {
        const char* what;
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {"another version", "# recorded by q7 0.1.0" + text.substr(version_end),
         "script line 1: recorded by q7 0.1.0"},
        {"cut in the middle of a line", text.substr(0, text.size() - 3),
         "the recording is cut off"},
        {"no recording at all", "key 5\n", "is not a recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("bad.q7rec", c.text);
        Command check = run_command(BIN + "/q7-proof --replay bad.q7rec first/8m_clear.txt");
        EXPECT_EQ(check.status, 2) << check.output;
        EXPECT_NE(check.output.find(c.said), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("reached"), std::string::npos) << check.output;
        Command sim = run_command(BIN + "/q7-sim --script bad.q7rec");
        if (std::string(c.what) != "no recording at all") {
            EXPECT_EQ(sim.status, 2) << sim.output;
            EXPECT_NE(sim.output.find(c.said), std::string::npos) << sim.output;
        }
    }
}

} // namespace
