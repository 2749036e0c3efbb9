#include "hosts/record/recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hosts/headless/script_reader.h"
#include "hosts/live/end_signals.h"
#include "platform/disk.h"
#include "platform/printable.h"
#include "q7_version.h"

namespace {

// A write the disk did not take whole is taken back, so that the file ends with a whole line.
bool write_lines(Recorder& recorder, const std::string& text) {
    if (recorder.fd < 0 && recorder.listener) {
        recorder.listener->lines(text);
        return true;
    }
    if (recorder.fd < 0 || !recorder.error.empty()) return false;
    if (write_all(recorder.fd, text)) {
        recorder.bytes += static_cast<std::int64_t>(text.size());
        if (recorder.listener) recorder.listener->lines(text);
        return true;
    }
    const int failure = errno;
    const bool taken_back = ftruncate(recorder.fd, recorder.bytes) == 0;
    recorder.error = "the disk refused the recording " + printable(recorder.path) + " (" +
                     std::strerror(failure) + ") after " + std::to_string(recorder.keys) +
                     (recorder.keys == 1 ? " key" : " keys") +
                     (taken_back ? ": it plays up to there" : "");
    return false;
}

} // namespace

std::string recording_header(std::time_t clock, const std::vector<std::string>& game_arguments) {
    return std::string(RECORDING_MARK) + Q7_VERSION + "\n" + "clock " + calendar_text(clock) +
           "\n" + script_args_line(game_arguments) + "\n";
}

bool recorder_open(Recorder& recorder, const std::string& path, std::time_t clock,
                   const std::vector<std::string>& game_arguments) {
    recorder.path = path;
    recorder.error.clear();
    recorder.keys = 0;
    recorder.bytes = 0;
    recorder.wait_written_ms = 0;
    const std::string header = recording_header(clock, game_arguments);
    // Arguments so long that their line could not be read back make no recording at all.
    if (script_args_line(game_arguments).size() > SCRIPT_LINE_MAX) {
        recorder.error = "cannot make the recording " + printable(path) +
                         ": the game's arguments are longer than a line of it may be";
        return false;
    }
    // Begun in a temporary file beside it and put in place once its first lines are on the
    // disk; an end signal meanwhile waits, so that no temporary file is left.
    WholeFile file;
    {
        HeldSignals held;
        // No buffer of ours: every write reaches the file at once, and a crash loses nothing.
        if (file.open(path) && file.write(header)) recorder.fd = file.commit_open();
    }
    if (recorder.fd < 0) {
        recorder.error = "cannot make the recording " + printable(path) + ": " + file.error();
        return false;
    }
    recorder.bytes = static_cast<std::int64_t>(header.size());
    if (recorder.listener) recorder.listener->lines(header);
    return true;
}

void recorder_append(Recorder& recorder, const std::string& path, int fd, std::int64_t end_wait_ms,
                     long keys) {
    recorder.path = path;
    recorder.error.clear();
    recorder.fd = fd;
    recorder.keys = keys;
    recorder.wait_written_ms = end_wait_ms;
    const off_t size = lseek(fd, 0, SEEK_END);
    recorder.bytes = size > 0 ? static_cast<std::int64_t>(size) : 0;
}

void recorder_follow_only(Recorder& recorder, RecordingListener* listener, std::time_t clock,
                          const std::vector<std::string>& game_arguments) {
    recorder.listener = listener;
    recorder.keys = 0;
    recorder.wait_written_ms = 0;
    listener->lines(recording_header(clock, game_arguments));
}

namespace {

// The wait lines that bring the wait written so far up to `wait_ms`.
std::string wait_lines(Recorder& recorder, std::int64_t wait_ms) {
    std::string lines;
    for (std::int64_t left = wait_ms - recorder.wait_written_ms; left > 0; left -= WAIT_LINE_MAX_MS)
        lines += "wait " + std::to_string(std::min(left, WAIT_LINE_MAX_MS)) + "\n";
    recorder.wait_written_ms = std::max(recorder.wait_written_ms, wait_ms);
    return lines;
}

} // namespace

void recorder_key(Recorder& recorder, std::int64_t wait_ms, const ScriptKey& key) {
    std::string lines = wait_lines(recorder, wait_ms) + script_key_line(key) + "\n";
    recorder.wait_written_ms = 0;
    if (write_lines(recorder, lines)) ++recorder.keys;
}

void recorder_time(Recorder& recorder, std::int64_t wait_ms) {
    if (wait_ms - recorder.wait_written_ms < RECORDER_WAIT_STEP_MS) return;
    write_lines(recorder, wait_lines(recorder, wait_ms));
}

void recorder_end(Recorder& recorder, std::int64_t wait_ms) {
    std::string lines = wait_lines(recorder, wait_ms);
    if (!lines.empty()) write_lines(recorder, lines);
}

void recorder_close(Recorder& recorder) {
    if (recorder.fd < 0) return;
    if (close(recorder.fd) != 0 && recorder.error.empty())
        recorder.error =
            "cannot finish the recording " + printable(recorder.path) + ": " + std::strerror(errno);
    recorder.fd = -1;
}
