// An X error about a window already gone does not end the program: SDL's wake-up of its own
// wait can reach the X server after the window's close, over a connection of its own.
#include <gtest/gtest.h>

#if !defined(Q7_NO_X11)
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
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

// An X server of the test's own. Xvfb picks a free display and writes its number, then a
// newline, to a pipe; the number may come in more than one read, and a server can stop short of
// taking connections (another one took the same number first), so the number is read to its
// newline, a connection is awaited, and a server that fails either is replaced by a fresh one.
// An X server resets when its last client leaves, refusing connections meanwhile: it is told
// not to, and the first connection stays open for the server's life besides.
// `display` is the name once a connection has opened; `why` says what went wrong otherwise, and
// `started` whether any server ever gave a display at all.
class OwnXServer {
  public:
    std::string display;
    std::string why;
    bool started = false;

    OwnXServer() {
        for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
            const std::string name = start();
            if (name.empty()) continue;
            started = true;
            if ((held_ = first_connection(name))) {
                display = name;
                return;
            }
            why = "Xvfb gave " + name + " but took no connection on it";
            stop();
        }
    }
    ~OwnXServer() { stop(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

  private:
    pid_t pid_ = -1;
    Display* held_ = nullptr;

    // A fresh server; its display's name, or "" (with the reason in `why`).
    std::string start() {
        int ends[2];
        if (pipe(ends) != 0) {
            why = "no pipe";
            return "";
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            quiet_stderr();
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x400x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        bool whole = false;
        // Up to 20 s for the number: a loaded machine starts a server slowly.
        while (pid_ > 0 && !whole) {
            pollfd ready{ends[0], POLLIN, 0};
            if (poll(&ready, 1, 20000) <= 0) break;
            char part[16];
            const ssize_t got = read(ends[0], part, sizeof part);
            if (got <= 0) break;
            for (ssize_t i = 0; i < got && !whole; ++i) {
                if (part[i] == '\n')
                    whole = true;
                else
                    number += part[i];
            }
        }
        close(ends[0]);
        const bool digits = !number.empty() && number.size() < 8 &&
                            number.find_first_not_of("0123456789") == std::string::npos;
        if (whole && digits) return ":" + number;
        why = pid_ < 0 ? "no process for Xvfb" : ended_why();
        stop();
        return "";
    }

    // Why the server gave no display: its exit, or that it gave none in time.
    std::string ended_why() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "Xvfb is not installed";
            return "Xvfb ended without giving a display";
        }
        return "Xvfb gave no whole display number in 20 s";
    }

    // A connection to the display, tried for up to 10 s; null if none opened.
    static Display* first_connection(const std::string& name) {
        for (int i = 0; i < 100; ++i) {
            if (Display* opened = XOpenDisplay(name.c_str())) return opened;
            usleep(100000);
        }
        return nullptr;
    }

    void stop() {
        if (held_) XCloseDisplay(held_);
        held_ = nullptr;
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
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
    // No server at all on this machine skips; one that starts but never takes a connection is
    // a failure of the set-up, said as such, not of the handler.
    if (!server.started) GTEST_SKIP() << "no X server to start: " << server.why;
    ASSERT_FALSE(server.display.empty()) << "set-up: " << server.why;
    // Without the handler Xlib ends the program: the staging shows the fault.
    EXPECT_EQ(send_to_gone_window(server.display, false), 1);
    EXPECT_EQ(send_to_gone_window(server.display, true), 0);
}
#endif
