#include "platform/disk.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "platform/host.h"

namespace {

// Tries before giving up on finding a free temporary name.
constexpr int TEMPORARY_TRIES = 100;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Created exclusively, so an existing file or a symbolic link planted under the name is never
// opened, let alone followed; the name holds the process number and a counter, so two games
// in one folder do not collide.
int create_temporary(const char* name, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        std::string candidate(".");
        candidate.append(name).append(".").append(std::to_string(getpid()));
        candidate.append(".").append(std::to_string(counter++)).append(".tmp");
        temporary = std::move(candidate);
        const int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) break;
    }
    temporary.clear();
    return -1;
}

// The rename itself is safe on disk only once the folder is; a folder that cannot be synced
// still holds the file, so this is not a failure.
void sync_current_folder() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool write_through_temporary(const char* name, std::string_view bytes) {
    std::string temporary;
    const int fd = create_temporary(name, temporary);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes);
    // A file that cannot be synced at all (EINVAL) has still been written.
    if (ok && fsync(fd) != 0 && errno != EINVAL) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), name) != 0) ok = false;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool write_file_whole(const char* name, std::string_view bytes) {
    host().file_write_begins();
    const bool ok = write_through_temporary(name, bytes);
    host().file_write_ends();
    if (ok) sync_current_folder();
    return ok;
}
