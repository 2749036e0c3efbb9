// The hold on the end signals: held while the guard lives, the mask before given back whole when
// it goes, however guards nest; and an end that comes while a file is written waits until the
// file is done, and is not lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hosts/live/end_signals.h"
#include "tests/goals_folder.h"

namespace {

sigset_t mask_now() {
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return now;
}

bool held(int sig) {
    const sigset_t now = mask_now();
    return sigismember(&now, sig) == 1;
}

TEST(HeldSignals, HoldWhileTheyLiveAndGiveBackTheMaskBefore) {
    ASSERT_FALSE(held(SIGTERM));
    ASSERT_FALSE(held(SIGUSR1));
    {
        HeldSignals outer;
        EXPECT_TRUE(held(SIGTERM));
        EXPECT_TRUE(held(SIGINT));
        EXPECT_TRUE(held(SIGRTMIN));
        // Not an end: a child's end is no reason to wait.
        EXPECT_FALSE(held(SIGCHLD));
        {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, SIGCHLD);
            HeldSignals inner(one);
            EXPECT_TRUE(held(SIGCHLD));
            inner.release();
            EXPECT_FALSE(held(SIGCHLD));
            // Released once: its end gives nothing back a second time.
        }
        EXPECT_TRUE(held(SIGTERM));
        EXPECT_FALSE(held(SIGCHLD));
        {
            HeldSignals again; // nested: the outer hold stays after it goes
        }
        EXPECT_TRUE(held(SIGTERM));
    }
    EXPECT_FALSE(held(SIGTERM));
    EXPECT_FALSE(held(SIGUSR1));
    // A hold for a phase of the program, not a scope: it ends only when released.
    { HeldSignals start(held_end_signals(), HeldSignals::ONLY_WHEN_RELEASED); }
    EXPECT_TRUE(held(SIGTERM));
    const sigset_t none = [] {
        sigset_t set;
        sigemptyset(&set);
        return set;
    }();
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    {
        HeldSignals start(held_end_signals(), HeldSignals::ONLY_WHEN_RELEASED);
        start.release();
        EXPECT_FALSE(held(SIGTERM));
    }
}

// In a child with the hosts' handlers in: an end signal raised in the middle of a file's write
// ends the program with its status once the write is done, never before it.
TEST(HeldSignals, AnEndDuringAWriteWaitsForTheWriteAndIsNotLost) {
    GameFolder folder;
    const std::filesystem::path done = std::filesystem::path(folder.path) / "written";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30); // a child that hangs ends by itself
        install_end_handlers(nullptr);
        {
            HeldForWrite writing;
            raise(SIGTERM);
            std::ofstream(done) << "whole";
        }
        _exit(0); // the end was lost
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_TRUE(std::filesystem::exists(done));
}

} // namespace
