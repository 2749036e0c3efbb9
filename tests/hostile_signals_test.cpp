// An end signal in the middle of writing a file: the terminal host ends the program at once
// from its handler, and the folder must not keep a temporary file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"
#include "platform/disk.h"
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

// Without a host that holds the end off, the same end leaves the temporary file: the fixture
// shows the moment the test aims at.
struct NoHold : Host {
    std::int64_t now_ms() override { return 0; }
    void wait_until(std::int64_t) override {}
    void wait_for_key() override {}
    void poll_keys() override {}
    std::time_t calendar_now() override { return 0; }
};

// Forks a child that writes a file under the size limit with the host `make` gives under the
// PC; returns the child's wait status.
template <typename Make>
int write_and_end(const GameFolder& folder, Make make) {
    const std::string bytes(200, 'x');
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (chdir(folder.path.c_str()) != 0) _exit(2);
        auto host = make();
        set_host(&host);
        signal(SIGTERM, end_at_once);
        signal(SIGXFSZ, end_signal_now);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        write_file_whole("8m_clear.txt", bytes);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return status;
}

std::vector<std::string> left_in(const GameFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    return names;
}

// The hosts a signal can end: the terminal one (q7) and the headless one (q7-sim).
TEST(HostileSignals, HostsHoldAnEndSignalWhileAFileIsWritten) {
    struct Case {
        const char* host;
        int (*run)(const GameFolder&);
    };
    const Case cases[] = {
        {"terminal",
         [](const GameFolder& f) { return write_and_end(f, [] { return TerminalHost{}; }); }},
        {"headless",
         [](const GameFolder& f) { return write_and_end(f, [] { return HeadlessHost(0); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        GameFolder folder;
        const int status = c.run(folder);
        // The signal was not lost: it ended the program once the write had failed.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        for (const std::string& name : left_in(folder)) ADD_FAILURE() << "left behind: " << name;
    }
}

// The terminal's handlers, each run with every other signal the host handles held, so that a
// second signal (the shell's SIGHUP after the terminal's, an end in the middle of Ctrl-Z's
// give-back) never cuts one short and leaves the terminal raw; an end signal ignored from the
// start (nohup) stays ignored; all of them back to their defaults at the end.
TEST(HostileSignals, TheTerminalsHandlersHoldEveryOtherSignalTheyHandle) {
    signal(SIGUSR2, SIG_IGN);
    install_terminal_handlers();
    const sigset_t handled = terminal_handled_signals();
    std::vector<int> signals;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&handled, sig) == 1) signals.push_back(sig);
    EXPECT_GT(signals.size(), 25u);
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        struct sigaction now {};
        ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
        if (sig == SIGUSR2) {
            EXPECT_EQ(now.sa_handler, SIG_IGN);
            continue;
        }
        EXPECT_NE(now.sa_handler, SIG_DFL);
        for (int other : signals)
            EXPECT_EQ(sigismember(&now.sa_mask, other), 1) << strsignal(other);
    }
    remove_terminal_handlers();
    for (int sig : signals) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, sig == SIGUSR2 ? SIG_IGN : SIG_DFL) << strsignal(sig);
    }
    signal(SIGUSR2, SIG_DFL);
}

TEST(HostileSignals, WithoutTheHoldTheSameEndLeavesTheTemporaryFile) {
    GameFolder folder;
    const int status = write_and_end(folder, [] { return NoHold{}; });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(left_in(folder).size(), 1u) << "the end came while the temporary file existed";
}

} // namespace
