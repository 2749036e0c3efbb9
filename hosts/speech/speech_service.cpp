/*
 * Forks the speech process and talks to it in packets over a socket pair. Utterances, keys and
 * requests all go out through `send_command`, which drops them once the process is known to be
 * gone. Answers are taken in only when `start`, `failure` or `answered` calls `read_answers`, so
 * `ready_` and `gone_` are as fresh as the last of these calls. `gone_` is final: after it nothing
 * is sent and `start` refuses to run.
 */
#include "hosts/speech/speech_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "hosts/catalogue/catalogue.h"
#include "hosts/speech/speech_process.h"
#include "hosts/speech/speech_queue.h"

SpeechService::SpeechService() : form_(find_text_form("kana")) {}

std::string SpeechService::voice_text(std::string_view text) const {
    std::string formed = form_ ? form_of_text(*form_, text).text : std::string(text);
    return speech_engine_text(formed);
}

SpeechService::~SpeechService() {
    // Without a `stop` before it, this close is what ends the speech process: its read finds no
    // peer and it exits without saying what waits.
    if (fd_ >= 0) close(fd_);
}

bool SpeechService::start(int wait_ms) {
    if (fd_ >= 0 || gone_) return false;
    int ends[2];
    // SOCK_SEQPACKET keeps packet boundaries, so one send is one whole command or answer and
    // neither side has to split a stream.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        gone_ = true;
        why_ = "no socket for the speech process";
        return false;
    }
    // Whatever stdio holds would be written twice.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(ends[0]);
        run_speech_process(ends[1], language_.c_str());
    }
    // The child's end must be closed here: while the parent held it open, `recv` could never
    // report that the child had ended.
    close(ends[1]);
    if (pid_ < 0) {
        close(ends[0]);
        gone_ = true;
        why_ = "no process for speech";
        return false;
    }
    fd_ = ends[0];
    read_answers(wait_ms);
    return ready_ && !gone_;
}

void SpeechService::read_answers(int wait_ms) const {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so interrupted polls do not lengthen the wait. With `wait_ms` 0
    // the poll returns at once and the loop takes in just what has already arrived.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (fd_ >= 0 && !gone_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        int got = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        char packet[512];
        ssize_t n = recv(fd_, packet, sizeof packet, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // The process ended: the library gave up on a service that broke off.
            gone_ = true;
            if (why_.empty()) why_ = ready_ ? "it broke off" : "it broke off at once";
            // WNOHANG collects the child if it has already exited and never holds up the game if
            // it has not.
            waitpid(pid_, nullptr, WNOHANG);
            return;
        }
        std::string line(packet, static_cast<std::size_t>(n));
        if (line == "R") {
            ready_ = true;
            // Once ready, waiting is only for news: nothing more is due.
            if (wait_ms > 0) return;
        } else if (line.size() > 2 && (line[0] == 'F' || line[0] == 'L')) {
            gone_ = true;
            why_ = line.substr(2);
        }
    }
}

std::string SpeechService::failure() const {
    read_answers(0);
    return gone_ ? why_ : std::string();
}

bool SpeechService::answered() const {
    // `ready_` stays set after a later failure, so either outcome counts as an answer.
    read_answers(0);
    return ready_ || gone_;
}

void SpeechService::send_command(char command, std::string_view text) {
    if (fd_ < 0 || gone_) return;
    // A command without text is the letter alone; otherwise the text starts at index 2, where the
    // speech process looks for it.
    std::string packet(1, command);
    if (!text.empty()) {
        packet += ' ';
        packet += text;
    }
    // Never waits: a speech process too busy to take it (a service that hangs) loses it.
    (void)send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void SpeechService::heard(const Utterance& utterance) {
    // The values of `SpeechKind` are the command letters themselves, and the speech process casts
    // the letter back to the enum.
    char kind = utterance_is_progress(utterance) ? static_cast<char>(SpeechKind::progress)
                                                 : static_cast<char>(SpeechKind::message);
    send_command(kind, voice_text(utterance_utf8(utterance)));
}

void SpeechService::heard_text(std::string_view text) {
    send_command(static_cast<char>(SpeechKind::message), text);
}

void SpeechService::key_pressed() {
    send_command('K');
}

void SpeechService::say_now(std::string_view text) {
    send_command('N', text);
}

void SpeechService::stop(std::string_view farewell) {
    if (fd_ < 0) return;
    send_command('E', voice_text(farewell));
    close(fd_);
    // From here on commands are dropped, and `failure` and `answered` can only repeat what was
    // read earlier.
    fd_ = -1;
}
