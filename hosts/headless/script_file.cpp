// A script read from its file as the game goes: checked through once first, so that a line that
// cannot be read is said before the game starts, then read again a few lines at a time.
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hosts/headless/script_reader.h"
#include "platform/disk.h"
#include "platform/printable.h"

namespace {

// Read from the file at a time.
constexpr std::size_t READ_BLOCK = 64 * 1024;

// Standard input that cannot be read twice (a pipe) is kept in a file of its own, unnamed,
// which goes when it is closed; at most SCRIPT_INPUT_MAX of it.
int seekable_copy_of_input(std::string& why) {
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0) return dup(STDIN_FILENO);
    FILE* copy = tmpfile();
    if (!copy) {
        why = std::string("cannot keep standard input: ") + std::strerror(errno);
        return -1;
    }
    const int fd = dup(fileno(copy));
    fclose(copy);
    char block[READ_BLOCK];
    std::size_t kept = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) break;
        if (got > 0 && (kept += static_cast<std::size_t>(got)) > SCRIPT_INPUT_MAX) {
            why = "standard input holds more than the " +
                  std::to_string(SCRIPT_INPUT_MAX / (1024 * 1024)) +
                  " MiB a script from a pipe may hold: give a longer one as --script FILE";
            close(fd);
            return -1;
        }
        if (got < 0 || !write_all(fd, {block, static_cast<std::size_t>(got)})) {
            why = std::string("cannot keep standard input: ") + std::strerror(errno);
            close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

ScriptFile::~ScriptFile() {
    if (fd_ >= 0) close(fd_);
}

bool ScriptFile::rewind() {
    if (lseek(fd_, 0, SEEK_SET) < 0) {
        error_ = where_ + ": cannot be read again: " + std::strerror(errno);
        return false;
    }
    buffer_.clear();
    start_ = 0;
    at_end_ = false;
    lines_ = ScriptLines(takes_setup_);
    return true;
}

bool ScriptFile::next_line(std::string_view& line, bool& cut) {
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_);
        if (end != std::string::npos) {
            line = std::string_view(buffer_).substr(start_, end - start_);
            cut = false;
            start_ = end + 1;
            return true;
        }
        // A line longer than any may be is given only as far as shows it is too long.
        if (buffer_.size() - start_ > SCRIPT_LINE_MAX) {
            line = std::string_view(buffer_).substr(start_, SCRIPT_LINE_MAX + 1);
            cut = false;
            start_ = buffer_.size();
            return true;
        }
        if (at_end_) {
            if (start_ >= buffer_.size()) return false;
            line = std::string_view(buffer_).substr(start_);
            cut = true;
            start_ = buffer_.size();
            return true;
        }
        buffer_.erase(0, start_);
        start_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + READ_BLOCK);
        ssize_t got;
        do {
            got = read(fd_, buffer_.data() + had, READ_BLOCK);
        } while (got < 0 && errno == EINTR);
        buffer_.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0) {
            error_ = where_ + ": cannot be read: " + std::strerror(errno);
            return false;
        }
        if (got == 0) at_end_ = true;
    }
}

bool ScriptFile::open(const std::string& path, Kind kind, std::string& error) {
    takes_setup_ = kind != PLAIN_SCRIPT;
    where_ = path.empty() ? "standard input" : printable(path);
    std::string why;
    fd_ = path.empty() ? seekable_copy_of_input(why) : open_plain_file(path, why);
    if (fd_ < 0) {
        error = path.empty()
                    ? why
                    : std::string("cannot read the ") +
                          (kind == RECORDING ? "recording " : "script ") + where_ + ": " + why;
        return false;
    }
    if (!rewind()) {
        error = error_;
        return false;
    }
    std::string_view line;
    bool cut = false;
    const auto ignored = [](ScriptKey) {};
    while (next_line(line, cut)) {
        if (kind == RECORDING && lines_.line_number() == 0 && !line.starts_with(RECORDING_MARK)) {
            error = where_ + " is not a recording: its first line is not '" +
                    std::string(RECORDING_MARK) + "VERSION'";
            return false;
        }
        if (!lines_.line(line, cut, ignored, error)) {
            error = where_ + ": " + error;
            return false;
        }
        // A line too long is refused above; its rest is never read.
    }
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    if (kind == RECORDING && lines_.line_number() == 0) {
        error = where_ + " is not a recording: it is empty";
        return false;
    }
    if (!lines_.finish(error)) {
        error = where_ + ": " + error;
        return false;
    }
    setup_ = lines_.setup();
    if (!rewind()) {
        error = error_;
        return false;
    }
    return true;
}

bool ScriptFile::more_keys(HeadlessHost& host) {
    bool added = false;
    const auto key = [&](ScriptKey k) {
        host.add_key(std::move(k));
        added = true;
    };
    std::string_view line;
    bool cut = false;
    // Up to the next line that holds a key: the keys of one line at a time.
    while (!added) {
        if (!next_line(line, cut)) {
            host.set_end_wait(lines_.end_wait_ms());
            return false;
        }
        std::string why;
        if (!lines_.line(line, cut, key, why)) {
            // The file changed since it was checked.
            error_ = where_ + ": " + why;
            return false;
        }
    }
    return true;
}

void ScriptFile::feed(HeadlessHost& host) {
    host.set_key_source([this, &host] { return more_keys(host); });
}
