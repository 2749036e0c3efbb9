/*
 * Writes a running game's keys and pauses to a file as script lines. `recorder_open` comes first,
 * since it resets the state and writes the header. Later calls pass the wait since the last key as
 * a running total, and `wait_lines` adds only the part that `wait_written_ms` does not yet cover.
 * The first failure stays in `recorder.error` and turns later writes into no-ops, so callers need
 * not check each one.
 */
#include "hosts/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "q7_version.h"

namespace {

bool write_all(Recorder& recorder, const std::string& text) {
    if (recorder.fd < 0 || !recorder.error.empty()) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(recorder.fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no `errno`, so it is reported as a full disk rather than tried
        // again without end.
        if (written <= 0) {
            recorder.error = "cannot write to the recording " + recorder.path + ": " +
                             std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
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
    recorder.wait_written_ms = 0;
    // No buffer of ours: every write reaches the file at once, and a crash loses nothing.
    recorder.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (recorder.fd < 0) {
        recorder.error = "cannot make the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    return write_all(recorder, recording_header(clock, game_arguments));
}

namespace {

// The wait lines that bring the wait written so far up to `wait_ms`.
std::string wait_lines(Recorder& recorder, std::int64_t wait_ms) {
    // A script's wait line holds at most a day; a longer pause takes several.
    constexpr std::int64_t WAIT_LINE_MAX_MS = 86'400'000;
    std::string lines;
    // With nothing written yet, 90000000 ms gives `wait 86400000` and `wait 3600000`; a total
    // already covered gives no line.
    for (std::int64_t left = wait_ms - recorder.wait_written_ms; left > 0; left -= WAIT_LINE_MAX_MS)
        lines += "wait " + std::to_string(std::min(left, WAIT_LINE_MAX_MS)) + "\n";
    recorder.wait_written_ms = std::max(recorder.wait_written_ms, wait_ms);
    return lines;
}

} // namespace

void recorder_key(Recorder& recorder, std::int64_t wait_ms, const ScriptKey& key) {
    std::string lines = wait_lines(recorder, wait_ms) + script_key_line(key) + "\n";
    // The next wait counts from this key. If 3000 of 3400 ms were already out, `wait 400` went
    // before the key's line.
    recorder.wait_written_ms = 0;
    if (write_all(recorder, lines)) ++recorder.keys;
}

void recorder_time(Recorder& recorder, std::int64_t wait_ms) {
    if (wait_ms - recorder.wait_written_ms < RECORDER_WAIT_STEP_MS) return;
    write_all(recorder, wait_lines(recorder, wait_ms));
}

void recorder_end(Recorder& recorder, std::int64_t wait_ms) {
    std::string lines = wait_lines(recorder, wait_ms);
    if (!lines.empty()) write_all(recorder, lines);
}

void recorder_close(Recorder& recorder) {
    // A second call, or one after a failed open, does nothing. Below, an earlier write error is
    // kept over the one from closing.
    if (recorder.fd < 0) return;
    if (close(recorder.fd) != 0 && recorder.error.empty())
        recorder.error =
            "cannot finish the recording " + recorder.path + ": " + std::strerror(errno);
    recorder.fd = -1;
}
