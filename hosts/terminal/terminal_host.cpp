#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "hosts/keys/waiting_keys.h"
#include "hosts/scratch_folder.h"
#include "hosts/sound/sound_device.h" // this host is the one place the beeper reaches it
#include "hosts/terminal/codeset.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// What the signal handlers need, set up before any of them is installed: they only write these
// bytes and set the terminal back, both safe in a handler.
const int TTY_IN = STDIN_FILENO;
const int TTY_OUT = STDOUT_FILENO;
termios saved_termios;
termios raw_termios;
volatile sig_atomic_t terminal_taken = 0;
volatile sig_atomic_t size_changed = 0;
volatile sig_atomic_t continued = 0;
// While a file is written through a temporary file, an end signal is noted here and takes
// effect when the file is done: in this thread the end signals are blocked meanwhile, and a
// signal taken by another thread (the sound device's) waits here.
volatile sig_atomic_t writing_file = 0;
volatile sig_atomic_t end_waiting = 0;
int wake_pipe[2] = {-1, -1};
// The signal mask to go back to when a file write ends.
sigset_t signals_before_write;

// The alternate screen, no autowrap (a glyph in the last column never scrolls), no cursor,
// pasted text in brackets (so that a paste is told from typing).
const char ENTER[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";

// What gives the terminal back: synchronized output left (a frame may have been cut), the
// colours, then the modes ENTER set as they were found, the screen last. Two buffers, so that
// a handler always finds a whole one while a new one is made.
struct LeaveBytes {
    char bytes[64];
    std::size_t length;
};
LeaveBytes leave_bytes[2];
volatile sig_atomic_t leave_in_force = 0;

void set_leave(const std::string& bytes) {
    int next = 1 - leave_in_force;
    std::size_t length = std::min(bytes.size(), sizeof leave_bytes[next].bytes);
    std::memcpy(leave_bytes[next].bytes, bytes.data(), length);
    leave_bytes[next].length = length;
    leave_in_force = next;
}

// How long giving the terminal back may wait for a terminal that does not read its output (a
// stalled connection, a frozen emulator), and how much of that before the output it has not
// read is dropped to make room.
constexpr int GIVE_BACK_MS = 500;
constexpr int UNREAD_OUTPUT_MS = 100;

void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = write(TTY_OUT, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return; // the terminal is gone: nothing more to show
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe: writes what the terminal takes within `limit_ms`, and never blocks. A
// terminal whose output is still unread after a moment has it dropped (a game's frame, worth
// nothing now), so that these bytes get in. The terminal's own blocking mode is put back: the
// shell shares it.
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

// Async-signal-safe, and done within a bound whatever the terminal does: the settings change
// at once (not after the output drains), the bytes go in without waiting for long.
void give_terminal_back() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    int saved = errno;
    const LeaveBytes& leave = leave_bytes[leave_in_force];
    write_within(leave.bytes, leave.length, GIVE_BACK_MS);
    tcsetattr(TTY_IN, TCSANOW, &saved_termios);
    errno = saved;
}

// Async-signal-safe. `questions` go out once the keys are raw (so that no answer is echoed)
// and before ENTER changes the modes (so that the answers tell them as they were found).
void take_terminal(const char* questions = nullptr, std::size_t length = 0) {
    if (terminal_taken) return;
    int saved = errno;
    tcsetattr(TTY_IN, TCSANOW, &raw_termios);
    if (questions) write_within(questions, length, GIVE_BACK_MS);
    write_within(ENTER, sizeof ENTER - 1, GIVE_BACK_MS);
    terminal_taken = 1;
    errno = saved;
}

// Whether the terminal may be set: the job in its foreground may, and so may a process of
// which it is not the controlling terminal at all (started with setsid): no shell's job
// control stands between them. A job in the background of a shell may not.
bool may_take_terminal() {
    pid_t foreground = tcgetpgrp(TTY_IN);
    return foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
}

// Called from the handlers and from the game's own thread (the terminal hung up, or a signal
// held over a file's write): no second end signal may cut this one short, leaving the
// terminal raw or a replay's folder half removed.
void end_now(int sig) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    give_terminal_back();
    remove_scratch_folder();
    _exit(128 + sig);
}

// Every signal whose default ends the program: the end, at once, with the terminal as it was
// and the status a shell expects (128 + the signal's number); while a file is being written,
// as soon as it is done.
void on_end_signal(int sig) {
    if (writing_file) {
        end_waiting = sig;
        return;
    }
    end_now(sig);
}

// A file grown past the size limit (ulimit -f) sends its writer SIGXFSZ: the write fails then
// (EFBIG), and the game says honestly that the file could not be made. Sent from outside, it
// is an end like the others.
void on_file_size_signal(int sig, siginfo_t* info, void*) {
    bool from_own_write = info && ((info->si_code == SI_USER && info->si_pid == getpid()) ||
                                   info->si_code == SI_KERNEL);
    if (!from_own_write) on_end_signal(sig);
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

// The signals whose default action ends the program without a crash, SIGRTMIN..SIGRTMAX
// besides (their numbers are known only when running).
constexpr int END_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE,   SIGALRM,
                               SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                               SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,  SIGTRAP};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int JOB_SIGNALS[] = {SIGTSTP, SIGCONT, SIGWINCH};

template <typename Visit>
void each_end_signal(Visit visit) {
    for (int sig : END_SIGNALS) visit(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
}

// Every signal the host handles, blocked while any of its handlers runs: an end arriving in
// the middle of Ctrl-Z's handler waits until the terminal is wholly given back.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    each_end_signal([&](int sig) { sigaddset(&set, sig); });
    for (int sig : CRASH_SIGNALS) sigaddset(&set, sig);
    for (int sig : JOB_SIGNALS) sigaddset(&set, sig);
    return set;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals();
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// An end signal ignored when the game starts (nohup, a parent's choice) stays ignored.
void install_end(int sig) {
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN &&
        !(before.sa_flags & SA_SIGINFO))
        return;
    if (sig != SIGXFSZ) return install(sig, on_end_signal, 0);
    struct sigaction action {};
    action.sa_sigaction = on_file_size_signal;
    action.sa_mask = handled_signals();
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// The PC's keyboard buffer held 16 keys and dropped the rest; so does the host's queue.
constexpr std::size_t HOST_KEY_QUEUE = 16;
// Bytes taken from the terminal at one wait at most.
constexpr std::size_t READ_BYTES_PER_WAIT = 64 * 1024;

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The modes ENTER changes, and how each is left when the terminal does not tell how it was
// found: autowrap on, the cursor shown, pastes unbracketed, the normal screen.
struct FoundMode {
    int mode;
    bool set_by_default;
};
constexpr FoundMode FOUND_MODES[] = {{7, true}, {25, true}, {2004, false}, {1049, false}};
constexpr int SYNC_MODE = 2026;

// DECRQM for each of them and for synchronized output. Terminals that do not know the question
// let it pass unseen; the answers come before the answer to the width question asked after it.
const char MODE_QUESTIONS[] = "\x1b[?7$p\x1b[?25$p\x1b[?2004$p\x1b[?1049$p\x1b[?2026$p";

// A mode's state as DECRPM tells it (1 set, 2 reset, 3 set for good, 4 reset for good).
constexpr bool state_known(int state) {
    return state >= 1 && state <= 4;
}

std::string leave_sequence(const int (&found)[std::size(FOUND_MODES)], bool synchronized) {
    std::string leave = synchronized ? "\x1b[?2026l\x1b[0m" : "\x1b[0m";
    for (std::size_t i = 0; i < std::size(FOUND_MODES); ++i) {
        int state = found[i];
        if (state == 3 || state == 4) continue; // nothing to set back
        bool set = state_known(state) ? state == 1 : FOUND_MODES[i].set_by_default;
        if (set && FOUND_MODES[i].mode == 1049) continue; // found on the alternate screen: stay
        leave += "\x1b[?" + std::to_string(FOUND_MODES[i].mode) + (set ? "h" : "l");
    }
    return leave;
}

// Terminals that know only the sixteen ANSI colours, by TERM: the name itself, or (the VT
// family) its start.
struct SixteenColourTerm {
    const char* name;
    bool by_start;
};
constexpr SixteenColourTerm SIXTEEN_COLOUR_TERMS[] = {
    {"linux", false},  {"dumb", false}, {"ansi", false}, {"cons25", false},
    {"screen", false}, {"rxvt", false}, {"vt", true},
};

// Raw keys, checked: a terminal that would not take them is left as it was.
bool set_raw_keys(std::string& error) {
    termios now{};
    errno = 0;
    if (tcsetattr(TTY_IN, TCSANOW, &raw_termios) == 0 && tcgetattr(TTY_IN, &now) == 0 &&
        (now.c_lflag & (ICANON | ECHO)) == 0)
        return true;
    error = std::string("cannot set the terminal to raw keys: ") +
            (errno ? std::strerror(errno) : "the setting did not take");
    tcsetattr(TTY_IN, TCSANOW, &saved_termios);
    return false;
}

} // namespace

// Colours of the 256-colour cube look the same on every theme; terminals that lack them get
// the bright ANSI colours.
ColourMode colour_mode_for(const char* term, bool in_tmux) {
    if (!term) return COLOURS_16;
    if (in_tmux) return COLOURS_256; // tmux knows them whatever TERM says
    const std::string_view name(term);
    for (const SixteenColourTerm& known : SIXTEEN_COLOUR_TERMS)
        if (known.by_start ? name.starts_with(known.name) : name == known.name) return COLOURS_16;
    return COLOURS_256;
}

TerminalHost::TerminalHost() : start_ns_(steady_ns()) {}

bool TerminalHost::open(std::string& error) {
    // Refused before anything is written: a terminal that cannot place text, a character set
    // the game's text has no form in.
    const char* term = std::getenv("TERM");
    if (term && std::string_view(term) == "dumb") {
        error = "TERM=dumb: this terminal cannot place text on the screen; start q7 in a "
                "terminal such as xterm";
        return false;
    }
    const std::string codeset_name = locale_codeset_name();
    if (!codeset_named(codeset_name, codeset_)) {
        error = "the locale's character set " + codeset_name +
                " is not one the game can show (UTF-8, EUC-JP or Shift-JIS)";
        return false;
    }
    if (tcgetattr(TTY_IN, &saved_termios) != 0) {
        error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
        return false;
    }
    // Keys one by one, unechoed, as they are; Ctrl-C and Ctrl-Z stay signals. Reads never
    // wait (poll does): stdin itself stays blocking, as the shell expects it.
    raw_termios = saved_termios;
    raw_termios.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_termios.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw_termios.c_cflag |= CS8;
    raw_termios.c_cc[VMIN] = 0;
    raw_termios.c_cc[VTIME] = 0;

    if (pipe(wake_pipe) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    decoder_.flavour = key_flavour_for(term);
    shown_.mode = colour_mode_for(term, std::getenv("TMUX") != nullptr);

    // From raw keys until the handlers are in, the signals they handle wait, so that none
    // finds the terminal raw with no one to set it back. Threads started meanwhile (the sound
    // device's) keep them blocked for good: every signal comes to this thread.
    sigset_t handled = handled_signals(), before;
    pthread_sigmask(SIG_BLOCK, &handled, &before);
    if (!set_raw_keys(error)) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        for (int& fd : wake_pipe) {
            ::close(fd);
            fd = -1;
        }
        return false;
    }

    // Opened before our handlers go in, so that ours are the ones in force.
    sound_ = sound_device_open();
    // The beeper's events carry the grid's time: the sound keeps to the same grid.
    if (sound_) sound_device_follow_grid(static_cast<double>(start_ns_) / 1e9);
    each_end_signal(install_end);
    for (int sig : CRASH_SIGNALS) install(sig, on_crash_signal, SA_RESETHAND);
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);

    set_leave(leave_sequence(found_modes_, false));
    take_terminal(MODE_QUESTIONS, sizeof MODE_QUESTIONS - 1);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    open_ = true;
    probe_width();
    check_size();
    return true;
}

// How long start-up waits for the terminal's answer, and how long after asking a late answer
// is still told from the keys.
constexpr std::int64_t PROBE_WAIT_MS = 200;
constexpr std::int64_t PROBE_LATE_MS = 2000;

// "─" in column 1 and the question where the cursor stands: column 2 after a glyph one cell
// wide, 3 after one two cells wide. The answer comes among whatever keys are typed meanwhile
// (they stay keys); no answer in time leaves the width unknown, and every glyph is drawn so
// that it lands right either way.
void TerminalHost::probe_width() {
    write_text("\x1b[1;1H\xe2\x94\x80\x1b[6n");
    std::int64_t asked = now_ms();
    decoder_.report_until_ms = asked + PROBE_LATE_MS;
    for (;;) {
        read_terminal();
        if (shown_.ambiguous != AMBIGUOUS_UNKNOWN || decoder_.reported_column != 0) break;
        std::int64_t deadline = asked + PROBE_WAIT_MS;
        if (now_ms() >= deadline) break;
        std::int64_t key_deadline = key_decoder_deadline(decoder_);
        sleep_until(key_deadline >= 0 ? std::min(deadline, key_deadline) : deadline);
    }
    const char erase[] = "\x1b[1;1H\x1b[2K";
    write_all(erase, sizeof erase - 1);
}

// The answers about modes: how to give the terminal back, and whether frames may be
// synchronized (a terminal that does not know mode 2026 may complain of every frame).
void TerminalHost::take_mode_reports() {
    if (decoder_.mode_reports.empty()) return;
    for (const ModeReport& report : decoder_.mode_reports) {
        if (report.mode == SYNC_MODE) shown_.synchronized = report.state >= 1 && report.state <= 3;
        for (std::size_t i = 0; i < std::size(FOUND_MODES); ++i)
            if (FOUND_MODES[i].mode == report.mode) found_modes_[i] = report.state;
    }
    decoder_.mode_reports.clear();
    set_leave(leave_sequence(found_modes_, shown_.synchronized));
}

void TerminalHost::take_width_report() {
    if (decoder_.reported_column == 0 || width_learnt_) return;
    width_learnt_ = true;
    shown_.ambiguous = ambiguous_width_from_column(decoder_.reported_column);
    // A late answer: what is on the screen was drawn for an unknown width.
    if (shown_.ambiguous != AMBIGUOUS_UNKNOWN) redraw_ = true;
}

void TerminalHost::close() {
    if (!open_) return;
    open_ = false;
    if (sound_) sound_device_close();
    sound_ = false;
    // Handlers first: a signal from here on finds the terminal already given back. (One
    // ignored at the start was left alone and stays ignored.)
    auto restore = [](int sig) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) signal(sig, SIG_DFL);
    };
    each_end_signal(restore);
    for (int sig : CRASH_SIGNALS) signal(sig, SIG_DFL);
    for (int sig : JOB_SIGNALS) signal(sig, SIG_DFL);
    give_terminal_back();
    for (int& fd : wake_pipe) {
        ::close(fd);
        fd = -1;
    }
}

// An end signal in the middle of writing a file would leave its temporary file behind: the end
// signals are held while it exists and end the program as soon as it is gone. (More of them
// than hosts/end_signals.h holds: here every signal that ends a program has a handler.)
void TerminalHost::file_write_begins() {
    sigset_t held;
    sigemptyset(&held);
    // SIGXFSZ stays open: a write past the size limit must fail, not wait.
    each_end_signal([&](int sig) {
        if (sig != SIGXFSZ) sigaddset(&held, sig);
    });
    sigprocmask(SIG_BLOCK, &held, &signals_before_write);
    writing_file = 1;
}

void TerminalHost::file_write_ends() {
    writing_file = 0;
    if (end_waiting) end_now(end_waiting);
    sigprocmask(SIG_SETMASK, &signals_before_write, nullptr);
}

std::int64_t TerminalHost::now_ms() {
    return (steady_ns() - start_ns_) / 1000000;
}

std::time_t TerminalHost::calendar_now() {
    return std::time(nullptr);
}

void TerminalHost::beeper_changed(const BeeperEvent& event) {
    if (sound_ && !sound_held_) sound_device_event(event);
}

// While the game is held under the too-small notice the beeper would go on sounding its last
// note: the sound device hears silence until the game goes on.
void TerminalHost::hold_sound(bool hold) {
    if (hold == sound_held_) return;
    if (sound_ && beeper().on) {
        BeeperEvent event{now_ms(), !hold, 0, beeper().divisor};
        event.hz = hold ? 0 : static_cast<int>(std::lround(beeper_pitch(beeper().divisor)));
        sound_device_event(event);
    }
    sound_held_ = hold;
}

void TerminalHost::check_size() {
    winsize size{};
    if (ioctl(TTY_OUT, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
    }
    shown_.columns = columns_;
    shown_.rows = rows_;
    too_small_ = columns_ < SCREEN_COLUMNS || rows_ < SCREEN_ROWS;
    notice_shown_ = false;
    redraw_ = true;
}

void TerminalHost::take_signals() {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
    if (continued) {
        continued = 0;
        // Back from Ctrl-Z: the shell had the terminal, and its size may have changed.
        if (may_take_terminal()) take_terminal();
        size_changed = 1;
        resumed_ = true;
    }
    if (size_changed) {
        size_changed = 0;
        check_size();
    }
}

// Keys beyond what the queue holds are dropped, as the PC's keyboard buffer dropped them.
void TerminalHost::queue_keys(std::vector<TermKey>& decoded) {
    for (TermKey& key : decoded) {
        if (key.redraw)
            redraw_ = true;
        else if (keys_.size() < HOST_KEY_QUEUE)
            keys_.push_back(std::move(key));
    }
    decoded.clear();
}

void TerminalHost::read_terminal() {
    take_signals();
    unsigned char buffer[256];
    std::vector<TermKey> decoded;
    // A flood that never pauses still lets the game go on: what is left waits for the next
    // read, in the terminal's own buffer.
    for (std::size_t taken = 0; taken < READ_BYTES_PER_WAIT;) {
        ssize_t count = read(TTY_IN, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        taken += static_cast<std::size_t>(count);
        std::int64_t arrival = now_ms();
        std::string_view bytes(reinterpret_cast<const char*>(buffer),
                               static_cast<std::size_t>(count));
        if (codeset_ != CODESET_UTF8) {
            typed_.clear();
            from_terminal_codeset(codeset_, codeset_pending_, bytes, typed_);
            bytes = typed_;
        }
        for (char byte : bytes)
            decode_key_byte(decoder_, static_cast<unsigned char>(byte), arrival, decoded);
        queue_keys(decoded);
    }
    decode_key_timeout(decoder_, now_ms(), decoded);
    take_width_report();
    take_mode_reports();
    queue_keys(decoded);
}

std::string TerminalHost::for_terminal(std::string_view utf8) const {
    return to_terminal_codeset(codeset_, utf8);
}

void TerminalHost::write_text(std::string_view utf8) {
    if (codeset_ == CODESET_UTF8) return write_all(utf8.data(), utf8.size());
    std::string bytes = to_terminal_codeset(codeset_, utf8);
    write_all(bytes.data(), bytes.size());
}

void TerminalHost::announced(const Announcement& news) {
    news_.push_back(news);
}

// Announcements go out with the frame after them; those made while none can be drawn are
// dropped with the screen they were read from, which is drawn afresh.
void TerminalHost::draw() {
    if (!terminal_taken) { // stopped in the background: nothing may be written
        news_.clear();
        return;
    }
    if (too_small_) {
        news_.clear();
        if (notice_shown_) return;
        render_too_small(shown_, frame_);
        write_text(frame_);
        notice_shown_ = true;
        return;
    }
    if (redraw_) shown_.known = false;
    redraw_ = false;
    render_frame(shown_, console(), news_, frame_);
    news_.clear();
    if (!frame_.empty()) write_text(frame_);
}

void TerminalHost::deliver_keys() {
    deliver_waiting_keys(keys_);
}

// Sleeps until the deadline (-1: no deadline) or until the terminal or a signal has news.
void TerminalHost::sleep_until(std::int64_t deadline_ms) {
    pollfd fds[2] = {{TTY_IN, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline_ms >= 0) {
        std::int64_t left = start_ns_ + deadline_ms * 1000000 - steady_ns();
        if (left <= 0) return;
        timeout.tv_sec = static_cast<time_t>(left / 1000000000);
        timeout.tv_nsec = static_cast<long>(left % 1000000000);
        wait = &timeout;
    }
    int ready = ppoll(fds, 2, wait, nullptr);
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The terminal has gone away under us, as with SIGHUP.
        end_now(SIGHUP);
    }
}

// The deadline is on the grid (see platform/clock.h): a late return here is made up by the waits
// that follow, unless the game stopped.
void TerminalHost::wait_until(std::int64_t deadline_ms) {
    std::int64_t now = wait_live_until(deadline_ms);
    // Back from a stop: the time it was stopped is not made up.
    if (resumed_) clock_reanchor(now);
    resumed_ = false;
}

std::int64_t TerminalHost::wait_live_until(std::int64_t deadline_ms) {
    for (;;) {
        read_terminal();
        draw();
        hold_sound(too_small_);
        if (!too_small_) {
            std::int64_t now = now_ms();
            if (now >= deadline_ms) return now;
        }
        sleep_until(too_small_ ? -1 : deadline_ms);
    }
}

void TerminalHost::wait_for_input() {
    for (;;) {
        read_terminal();
        draw();
        hold_sound(too_small_);
        if (!too_small_ && !keys_.empty()) return;
        sleep_until(key_decoder_deadline(decoder_));
    }
}

void TerminalHost::wait_for_key() {
    wait_for_input();
    deliver_keys();
}

void TerminalHost::read_input() {
    read_terminal();
}

bool TerminalHost::take_input(int& pc_key, std::string& bytes) {
    return !too_small_ && take_waiting_key(keys_, pc_key, bytes);
}

void TerminalHost::poll_keys() {
    read_terminal();
    if (!too_small_) deliver_keys();
}
