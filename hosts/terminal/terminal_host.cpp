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
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "hosts/live/end_signals.h"
#include "hosts/sound/sound_device.h"
#include "hosts/terminal/codeset.h"
#include "hosts/terminal/terminal_modes.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/terminal/terminfo_keys.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/keyboard.h"

namespace {

// All of `bytes`, or false when the terminal took only part of them. A terminal left in
// non-blocking mode by another program on it (the mode belongs to the terminal, not to us) is
// waited for, as a blocking write would wait; a terminal that is gone takes nothing more.
bool to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(TTY_OUT, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{TTY_OUT, POLLOUT, 0};
            if (poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
        }
        return false;
    }
    return true;
}

// The PC's keyboard buffer held 16 keys and dropped the rest; so does the host's queue.
constexpr std::size_t HOST_KEY_QUEUE = 16;
// Bytes taken from the terminal at one wait at most.
constexpr std::size_t READ_BYTES_PER_WAIT = 64 * 1024;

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

TerminalHost::TerminalHost() = default;

bool TerminalHost::prepare(std::string& error) {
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
    decoder_.flavour = key_flavour_for(term);
    shown_.mode = colour_mode_for(term, std::getenv("TMUX") != nullptr);
    // The keys as the terminfo entry names them, the keypad in the mode where they are sent so,
    // as curses programs have it; without an entry, the keys every terminal sends.
    TerminfoKeys terminfo;
    if (read_terminfo_keys(term, terminfo)) decoder_.named = std::move(terminfo.keys);
    keypad_off_ = terminfo.keypad_off;
    keypad_on_ = terminfo.keypad_on;
    prepared_ = true;
    return true;
}

bool TerminalHost::open(std::string& error) {
    if (!prepared_ && !prepare(error)) return false;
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
    set_enter_extra(keypad_on_);

    // From raw keys until the handlers are in, the signals they handle wait, so that none
    // finds the terminal raw with no one to set it back. Threads started meanwhile (the sound
    // device's, SDL's) keep them blocked for good: every signal comes to this thread.
    HeldSignals held(terminal_handled_signals());
    if (!set_raw_keys(error)) {
        held.release();
        for (int& fd : wake_pipe) {
            ::close(fd);
            fd = -1;
        }
        return false;
    }

    // Begun before our handlers go in, so that ours are the ones in force; the first frame
    // does not wait for the device.
    sound_ = sound_device_open_soon();
    // The beeper's events carry the grid's time: the sound keeps to the same grid.
    if (sound_) sound_device_follow_grid(static_cast<double>(start_ns_) / 1e9);
    install_terminal_handlers();

    set_leave(leave_sequence(found_modes_, keypad_off_));
    if (asks_mode_questions(std::getenv("TERM")))
        take_terminal(MODE_QUESTIONS, sizeof MODE_QUESTIONS - 1);
    else
        take_terminal();
    held.release();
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
// wide, 3 after one two cells wide; then the same for a line of the terminal's line-drawing
// set, which most terminals draw one cell wide whatever their setting, and some (xterm with
// -cjk_width) two. Both answers come in one round trip, among whatever keys are typed meanwhile
// (they stay keys); no answer in time leaves the width unknown, and every glyph is drawn so
// that it lands right either way.
void TerminalHost::probe_width() {
    write_text("\x1b[1;1H\xe2\x94\x80\x1b[6n\x1b[1;1H\x1b(0q\x1b(B\x1b[6n");
    std::int64_t asked = now_ms();
    decoder_.report_until_ms = asked + PROBE_LATE_MS;
    decoder_.reports_awaited = 2;
    for (;;) {
        read_terminal();
        if (width_learnt_ || decoder_.second_reported_column != 0) break;
        std::int64_t deadline = asked + PROBE_WAIT_MS;
        if (now_ms() >= deadline) break;
        std::int64_t key_deadline = key_decoder_deadline(decoder_);
        sleep_until(key_deadline >= 0 ? std::min(deadline, key_deadline) : deadline);
    }
    const char erase[] = "\x1b[1;1H\x1b[2K";
    to_terminal({erase, sizeof erase - 1});
    probe_over_ = true;
    take_width_report();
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
    set_leave(leave_sequence(found_modes_, keypad_off_));
}

void TerminalHost::take_width_report() {
    if (decoder_.reported_column == 0 || width_learnt_) return;
    // The line-drawing set matters only where ambiguous glyphs are wide: there the probe waits
    // for both answers, elsewhere not a moment longer than for the first; after it, what came.
    bool wide = ambiguous_width_from_column(decoder_.reported_column) == AMBIGUOUS_WIDE;
    if (wide && decoder_.second_reported_column == 0 && !probe_over_) return;
    width_learnt_ = true;
    shown_.ambiguous = ambiguous_width_from_column(decoder_.reported_column);
    shown_.line_set = ambiguous_width_from_column(decoder_.second_reported_column);
    // A late answer: what is on the screen was drawn for an unknown width.
    if (shown_.ambiguous != AMBIGUOUS_UNKNOWN) redraw_ = true;
}

void TerminalHost::close() {
    if (!open_) return;
    open_ = false;
    if (sound_) sound_device_close();
    sound_ = false;
    // Handlers first: a signal from here on finds the terminal already given back.
    remove_terminal_handlers();
    give_terminal_back();
    for (int& fd : wake_pipe) {
        ::close(fd);
        fd = -1;
    }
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
        note_resumed();
    }
    if (size_changed) {
        size_changed = 0;
        check_size();
    }
}

// Keys beyond what the queue holds are dropped, as the PC's keyboard buffer dropped them.
void TerminalHost::queue_keys(std::vector<TerminalKey>& decoded) {
    for (TerminalKey& key : decoded) {
        if (key.own == TerminalKey::REDRAW)
            redraw_ = true;
        else if (key.own == TerminalKey::SCREEN_KEY)
            key_shown_ = subtitles_ && !key_shown_;
        else if (keys_.size() < HOST_KEY_QUEUE)
            gathered(std::move(static_cast<LiveKey&>(key)));
    }
    decoded.clear();
}

void TerminalHost::read_terminal() {
    take_signals();
    unsigned char buffer[256];
    std::vector<TerminalKey> decoded;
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
    take_fed_keys(HOST_KEY_QUEUE);
}

void TerminalHost::PipeWaker::wake() {
    wake_game_thread();
}

// A character set the game cannot show is no reason to lose the text: it goes out in UTF-8.
std::string last_screen_for_terminal(const Console& screen) {
    Codeset codeset = CODESET_UTF8;
    if (!codeset_named(locale_codeset_name(), codeset)) codeset = CODESET_UTF8;
    const ColourMode mode = colour_mode_for(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    return to_terminal_codeset(codeset, render_final_text(screen, mode));
}

bool TerminalHost::write_text(std::string_view utf8) {
    if (codeset_ == CODESET_UTF8) return to_terminal(utf8);
    std::string bytes = to_terminal_codeset(codeset_, utf8);
    return to_terminal(bytes);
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
        notice_shown_ = write_frame();
        return;
    }
    if (redraw_) shown_.known = false;
    redraw_ = false;
    const bool fresh = !shown_.known;
    render_frame(shown_, model_shown(), news_, frame_);
    news_.clear();
    // A frame the terminal took only part of leaves its screen unknown: the next is whole.
    if (!frame_.empty() && !write_frame()) redraw_ = true;
    if (subtitles_) draw_subtitles(fresh);
}

// A signal that cuts the frame short gives the terminal back with what the frame opened closed.
bool TerminalHost::write_frame() {
    frame_open = frame_.starts_with("\x1b[?2026h") ? FRAME_SYNCHRONIZED : FRAME_PLAIN;
    const bool written = write_text(frame_);
    frame_open = FRAME_NONE;
    return written;
}

// Sleeps until the deadline (-1: no deadline) or until the terminal or a signal has news.
void TerminalHost::sleep_until(std::int64_t deadline_ms) {
    pollfd fds[2] = {{TTY_IN, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline_ms >= 0) {
        std::int64_t left = ns_until(deadline_ms);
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

void TerminalHost::read_input() {
    read_terminal();
}
