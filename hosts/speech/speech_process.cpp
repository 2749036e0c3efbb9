#include "hosts/speech/speech_process.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/speech/speech_queue.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Speaker {
    std::mutex mutex;
    std::condition_variable changed;
    SpeechQueue queue;
    bool cut = false; // what is being said is to stop now
    bool connected = false;
    bool ending = false;
    Clock::time_point drain_deadline;
    std::string farewell;
    // Message numbers only grow, and an end may be told before spd_say has even returned the
    // number: the highest ended, and when the last one began and ended.
    long last_ended = -1;
    long began = -1;
    Clock::time_point began_at, ended_at;
};

// The library's callbacks carry no pointer of ours: the one speaker of the process.
Speaker speaker;
int link_fd = -1;

void answer(const std::string& line) {
    (void)send(link_fd, line.data(), line.size(), MSG_NOSIGNAL);
}

void message_began(std::size_t msg_id, std::size_t, SPDNotificationType) {
    std::lock_guard<std::mutex> lock(speaker.mutex);
    speaker.began = static_cast<long>(msg_id);
    speaker.began_at = Clock::now();
}

void message_ended(std::size_t msg_id, std::size_t, SPDNotificationType) {
    {
        std::lock_guard<std::mutex> lock(speaker.mutex);
        speaker.last_ended = std::max(speaker.last_ended, static_cast<long>(msg_id));
        speaker.ended_at = Clock::now();
    }
    speaker.changed.notify_all();
}

// The library's reason, long and over several lines, as its first sentence.
std::string first_sentence(const char* error) {
    std::string text = error ? error : "";
    if (text.starts_with("Error: ")) text.erase(0, 7);
    std::size_t end = std::min(text.find(". "), text.find('\n'));
    if (end != std::string::npos) text.erase(end);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "it did not answer" : text;
}

// The game's commands, until the game goes.
void read_commands() {
    std::string packet(1 << 16, '\0');
    for (;;) {
        ssize_t got = recv(link_fd, packet.data(), packet.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        std::unique_lock<std::mutex> lock(speaker.mutex);
        // The game is gone without a goodbye (a signal, a crash): nothing more to say.
        if (got <= 0 && !speaker.ending) _exit(0);
        if (got <= 0) return;
        if (speaker.ending) continue;
        char command = packet[0];
        std::string text = got > 2 ? packet.substr(2, static_cast<std::size_t>(got) - 2) : "";
        if (command == 'M' || command == 'P') {
            speaker.queue.push({static_cast<SpeechKind>(command), std::move(text)});
        } else if (command == 'K') {
            speaker.queue.drop_progress();
            speaker.cut = true;
        } else if (command == 'N') {
            speaker.queue.push_first(std::move(text));
            speaker.cut = true;
        } else if (command == 'E') {
            // A service that never answered has nothing to finish.
            if (!speaker.connected) _exit(0);
            speaker.ending = true;
            speaker.drain_deadline = Clock::now() + milliseconds(SPEECH_END_DRAIN_MS);
            speaker.farewell = std::move(text);
            // Whatever the service does now, the process is gone soon.
            alarm(SPEECH_END_DRAIN_MS / 1000 + 12);
        }
        lock.unlock();
        speaker.changed.notify_all();
    }
}

// How long to wait for the end of a text before going on without it: a service that never
// tells of an end must not silence the rest, and one that does is never cut by it.
milliseconds longest_saying(const std::string& text) {
    return milliseconds(2 * speaker.queue.rate.expected_ms(text) + 2000);
}

// Says `item` and waits for its end, for a cut, or for a message to end a number. False when
// the service stopped answering.
bool say(SPDConnection* connection, const SpeechItem& item, std::unique_lock<std::mutex>& lock) {
    speaker.cut = false;
    lock.unlock();
    // A message goes after whatever else the service is saying; a number gives way to anything.
    SPDPriority priority = item.kind == SpeechKind::progress ? SPD_TEXT : SPD_MESSAGE;
    int id = spd_say(connection, priority, item.text.c_str());
    lock.lock();
    if (id < 0) return false;
    const bool progress = item.kind == SpeechKind::progress;
    Clock::time_point deadline = Clock::now() + longest_saying(item.text);
    if (speaker.ending) deadline = std::min(deadline, speaker.drain_deadline);
    auto interrupted = [&] {
        return speaker.cut || (progress && speaker.queue.has_message()) ||
               (speaker.ending && Clock::now() >= speaker.drain_deadline);
    };
    speaker.changed.wait_until(lock, deadline,
                               [&] { return speaker.last_ended >= id || interrupted(); });
    if (speaker.last_ended >= id) {
        if (speaker.began == id)
            speaker.queue.rate.learn(item.text,
                                     std::chrono::duration_cast<milliseconds>(speaker.ended_at -
                                                                              speaker.began_at)
                                         .count());
        return true;
    }
    if (interrupted()) {
        lock.unlock();
        spd_cancel(connection);
        lock.lock();
        speaker.changed.wait_until(lock, Clock::now() + milliseconds(500),
                                   [&] { return speaker.last_ended >= id; });
    }
    return true;
}

void speak(SPDConnection* connection) {
    std::unique_lock<std::mutex> lock(speaker.mutex);
    for (;;) {
        speaker.changed.wait(lock, [] { return !speaker.queue.empty() || speaker.ending; });
        if (speaker.ending && Clock::now() >= speaker.drain_deadline) speaker.queue.clear();
        if (speaker.queue.empty()) break;
        SpeechItem item = speaker.queue.pop();
        if (!say(connection, item, lock)) {
            answer("L the speech service stopped answering");
            return;
        }
    }
    if (!speaker.farewell.empty()) {
        // The farewell itself is never cut short by the drain's deadline.
        speaker.drain_deadline = Clock::time_point::max();
        say(connection, {SpeechKind::message, speaker.farewell}, lock);
    }
}

// Nothing of the game's own (its terminal, its handlers, its files) is the speech process's.
void leave_the_game_behind() {
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
        if (null > STDERR_FILENO) close(null);
    }
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
        if (fd != link_fd) close(fd);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The library's own way out is exit(): the game's handlers of exit, inherited with its
    // memory, are not this process's to run.
    std::atexit([] { _exit(1); });
}

} // namespace

void run_speech_process(int fd, const char* language) {
    link_fd = fd;
    leave_the_game_behind();
    std::thread(read_commands).detach();
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("q7", "game", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!connection) {
        answer("F " + first_sentence(error));
        _exit(0);
    }
    connection->callback_begin = message_began;
    connection->callback_end = message_ended;
    connection->callback_cancel = message_ended;
    spd_set_notification_on(connection, SPD_BEGIN);
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    spd_set_language(connection, language);
    {
        std::lock_guard<std::mutex> lock(speaker.mutex);
        speaker.connected = true;
    }
    answer("R");
    speak(connection);
    _exit(0);
}
