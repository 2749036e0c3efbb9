// An X error about a window already gone does not end the program: SDL's wake-up of its own
// wait can reach the X server after the window's close, over a connection of its own.
#include <gtest/gtest.h>

#if !defined(Q7_NO_X11)
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "hosts/window/window_desktop.h"

namespace {

void quiet_stderr() {
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
}

// An X server of the test's own; its display's name, or "" when there is none to start.
struct OwnXServer {
    pid_t pid = -1;
    std::string display;
    OwnXServer() {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            quiet_stderr();
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x400x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        char number[32] = {};
        const ssize_t got = pid > 0 ? read(ends[0], number, sizeof number - 1) : -1;
        close(ends[0]);
        if (got > 0) display = ":" + std::string(number, number + got - (number[got - 1] == '\n'));
    }
    ~OwnXServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// In a child (Xlib's default handler ends the process it is in): a window made and destroyed
// on one connection, then a message sent to it over another. The child's exit status.
int send_to_gone_window(const std::string& display, bool survive) {
    const pid_t child = fork();
    if (child == 0) {
        if (survive) {
            survive_gone_windows();
        } else {
            XSetErrorHandler(nullptr); // Xlib's own, whatever a window opened earlier set
            quiet_stderr();            // its account of the error it ends the program for
        }
        Display* own = XOpenDisplay(display.c_str());
        Display* other = XOpenDisplay(display.c_str());
        if (!own || !other) _exit(3);
        const Window window =
            XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 64, 64, 0, 0, 0);
        XSync(own, False);
        XDestroyWindow(own, window);
        XSync(own, False);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.format = 8;
        XSendEvent(other, window, False, NoEventMask, &message);
        XSync(other, False);
        XCloseDisplay(other);
        XCloseDisplay(own);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(WindowXErrors, AMessageToAGoneWindowIsPassedOver) {
    OwnXServer server;
    if (server.display.empty()) GTEST_SKIP() << "no Xvfb to start";
    // Without the handler Xlib ends the program: the staging shows the fault.
    EXPECT_EQ(send_to_gone_window(server.display, false), 1);
    EXPECT_EQ(send_to_gone_window(server.display, true), 0);
}
#endif
