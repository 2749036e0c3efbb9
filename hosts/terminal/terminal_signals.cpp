#include "hosts/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "hosts/live/end_signals.h"

termios saved_termios;
termios raw_termios;
volatile sig_atomic_t terminal_taken = 0;
volatile sig_atomic_t size_changed = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t frame_open = FRAME_NONE;
int wake_pipe[2] = {-1, -1};

namespace {

// The alternate screen, no autowrap (a glyph in the last column never scrolls), no cursor,
// pasted text in brackets (so that a paste is told from typing).
const char ENTER[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";

// What gives the terminal back. Two buffers, so that a handler always finds a whole one while
// the game's thread makes a new one.
struct LeaveBytes {
    char bytes[128];
    std::size_t length;
};
LeaveBytes leave_bytes[2];
volatile sig_atomic_t leave_in_force = 0;
LeaveBytes enter_extra{};

// What a frame cut short may have left open: synchronized output, the line-drawing set.
const char CUT_SYNCHRONIZED[] = "\x1b[?2026l\x1b(B";
const char CUT_PLAIN[] = "\x1b(B";

// How long giving the terminal back may wait for a terminal that does not read its output (a
// stalled connection, a frozen emulator), and how much of that before the output it has not
// read is dropped to make room.
constexpr int GIVE_BACK_MS = 500;
constexpr int UNREAD_OUTPUT_MS = 100;

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int JOB_SIGNALS[] = {SIGTSTP, SIGCONT, SIGWINCH};

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within `limit_ms`, and never blocks. A terminal whose output
// is still unread after a moment has it dropped (a game's frame, worth nothing now), so that
// these bytes get in. The terminal's own blocking mode is put back: the shell shares it.
void write_within(const char* bytes, std::size_t length, int limit_ms) {
    const int flags = fcntl(TTY_OUT, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(TTY_OUT, F_SETFL, flags | O_NONBLOCK);
    const std::int64_t start = monotonic_ms();
    bool dropped = false;
    while (length > 0) {
        ssize_t written = write(TTY_OUT, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break; // gone
        std::int64_t waited = monotonic_ms() - start;
        if (waited >= limit_ms) break;
        if (!dropped && waited >= UNREAD_OUTPUT_MS) {
            tcflush(TTY_OUT, TCOFLUSH);
            dropped = true;
            continue;
        }
        pollfd out{TTY_OUT, POLLOUT, 0};
        int wait_ms = static_cast<int>(dropped ? limit_ms - waited : UNREAD_OUTPUT_MS - waited);
        poll(&out, 1, wait_ms > 0 ? wait_ms : 1);
    }
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(TTY_OUT, F_SETFL, flags);
}

void wake() {
    if (wake_pipe[1] < 0) return;
    int saved = errno;
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], &byte, 1);
    errno = saved;
}

// A crash: the terminal back, then the crash as it would have been.
void on_crash_signal(int sig) {
    give_terminal_back();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl-Z: the terminal back to the shell, then stop; SIGCONT takes it again.
void on_stop_signal(int) {
    give_terminal_back();
    raise(SIGSTOP);
}

void on_continue_signal(int) {
    // A job continued in the background takes the terminal when it comes to the foreground
    // (and gets SIGCONT again then).
    if (may_take_terminal()) take_terminal();
    continued = 1;
    wake();
}

void on_resize_signal(int) {
    size_changed = 1;
    wake();
}

// Each run with every signal the host handles held: an end arriving in the middle of Ctrl-Z's
// handler waits until the terminal is wholly given back.
void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = terminal_handled_signals();
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

} // namespace

void wake_game_thread() {
    wake();
}

void set_leave(const std::string& bytes) {
    int next = 1 - leave_in_force;
    std::size_t length = std::min(bytes.size(), sizeof leave_bytes[next].bytes);
    std::memcpy(leave_bytes[next].bytes, bytes.data(), length);
    leave_bytes[next].length = length;
    leave_in_force = next;
}

// The settings change at once (not after the output drains), the bytes go in without waiting
// for long.
void set_enter_extra(const std::string& bytes) {
    std::size_t length = std::min(bytes.size(), sizeof enter_extra.bytes);
    std::memcpy(enter_extra.bytes, bytes.data(), length);
    enter_extra.length = length;
}

void give_terminal_back() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    int saved = errno;
    if (frame_open == FRAME_SYNCHRONIZED)
        write_within(CUT_SYNCHRONIZED, sizeof CUT_SYNCHRONIZED - 1, GIVE_BACK_MS);
    else if (frame_open == FRAME_PLAIN)
        write_within(CUT_PLAIN, sizeof CUT_PLAIN - 1, GIVE_BACK_MS);
    frame_open = FRAME_NONE;
    const LeaveBytes& leave = leave_bytes[leave_in_force];
    write_within(leave.bytes, leave.length, GIVE_BACK_MS);
    tcsetattr(TTY_IN, TCSANOW, &saved_termios);
    errno = saved;
}

void take_terminal(const char* questions, std::size_t length) {
    if (terminal_taken) return;
    int saved = errno;
    tcsetattr(TTY_IN, TCSANOW, &raw_termios);
    if (questions) write_within(questions, length, GIVE_BACK_MS);
    write_within(ENTER, sizeof ENTER - 1, GIVE_BACK_MS);
    write_within(enter_extra.bytes, enter_extra.length, GIVE_BACK_MS);
    terminal_taken = 1;
    errno = saved;
}

// The job in the terminal's foreground may, and so may a process of which it is not the
// controlling terminal at all (started with setsid): no shell's job control stands between
// them. A job in the background of a shell may not.
bool may_take_terminal() {
    pid_t foreground = tcgetpgrp(TTY_IN);
    return foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
}

sigset_t terminal_handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    each_end_signal([&](int sig) { sigaddset(&set, sig); });
    for (int sig : CRASH_SIGNALS) sigaddset(&set, sig);
    for (int sig : JOB_SIGNALS) sigaddset(&set, sig);
    return set;
}

void install_terminal_handlers() {
    install_end_handlers(give_terminal_back);
    for (int sig : CRASH_SIGNALS) install(sig, on_crash_signal, SA_RESETHAND);
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
}

// Handlers first, then the terminal: a signal from here on finds it already given back.
void remove_terminal_handlers() {
    remove_end_handlers();
    for (int sig : CRASH_SIGNALS) signal(sig, SIG_DFL);
    for (int sig : JOB_SIGNALS) signal(sig, SIG_DFL);
}
