// An end signal in the middle of writing a proof file: the terminal host ends the program at
// once from its handler, and the folder must not keep a temporary file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "goals/proof_file.h"
#include "tests/goals_folder.h"

namespace {

// As the terminal host does: the end, at once.
void end_at_once(int sig) {
    _exit(128 + sig);
}
// The write that goes past the size limit is interrupted by SIGXFSZ; the end signal arrives
// right then, while the temporary file exists.
void end_signal_now(int) {
    raise(SIGTERM);
}

TEST(HostileSignals, AnEndSignalWhileAProofIsWrittenLeavesNoTemporaryFile) {
    GameFolder folder;
    const std::string bytes(200, 'x');
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(folder.path.c_str()) != 0) _exit(2);
        signal(SIGTERM, end_at_once);
        signal(SIGXFSZ, end_signal_now);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        write_proof_file("8m_clear.txt", bytes);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The signal was not lost: it ended the program once the write had failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        ADD_FAILURE() << "left behind: " << entry.path().filename();
}

} // namespace
