#include "platform/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/host.h"

namespace {

// Tries before giving up on finding a free temporary name.
constexpr int TEMPORARY_TRIES = 100;
// Of a long name, this much goes into its temporary one, which then still fits a folder entry.
constexpr std::size_t TEMPORARY_NAME_KEPT = 200;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Created exclusively, so an existing file or a symbolic link planted under the name is never
// opened, let alone followed; the name starts with a dot and holds the process number and a
// counter, so two games in one folder do not collide.
int create_temporary(const std::string& target, std::string& temporary) {
    static unsigned counter = 0;
    const std::string folder = folder_of(target);
    const std::string name = name_of(target).substr(0, TEMPORARY_NAME_KEPT);
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        std::string candidate = target.find('/') == std::string::npos ? "" : folder;
        candidate.append(".").append(name).append(".").append(std::to_string(getpid()));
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
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WholeFile::open(const std::string& path, Links links) {
    abandon();
    error_.clear();
    if (!plain_file_target(path, links == LINKS_FOLLOWED, target_, error_)) return false;
    fd_ = create_temporary(target_, temporary_);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // A file replaced keeps who may read and write it. Where its permissions cannot be given to
    // the new file, that file must not let more people read it than the old one did: it is then
    // refused rather than written. (A file system that keeps no permissions refuses the change
    // and grants no more than before either way.)
    struct stat old {};
    if (lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd_, old.st_mode & 07777) != 0) {
        const int refused = errno;
        struct stat made {};
        if (fstat(fd_, &made) != 0 || (made.st_mode & 07777 & ~(old.st_mode & 07777)) != 0) {
            error_ =
                std::string("cannot keep the old file's permissions: ") + std::strerror(refused);
            abandon();
            return false;
        }
    }
    return true;
}

bool WholeFile::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (write_all(fd_, bytes)) return true;
    error_ = std::strerror(errno);
    abandon();
    return false;
}

bool WholeFile::write_at(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t written = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
        if (written <= 0) {
            error_ = std::strerror(errno);
            abandon();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool WholeFile::sync() {
    // A file that cannot be synced at all (EINVAL) has still been written.
    if (fsync(fd_) == 0 || errno == EINVAL) return true;
    error_ = std::strerror(errno);
    abandon();
    return false;
}

int WholeFile::commit_open() {
    if (fd_ < 0 || !sync()) return -1;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = std::strerror(errno);
        abandon();
        return -1;
    }
    temporary_.clear();
    sync_folder(folder_of(target_));
    return std::exchange(fd_, -1);
}

bool WholeFile::commit() {
    if (fd_ < 0 || !sync()) return false;
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = std::strerror(errno);
        unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    sync_folder(folder_of(target_));
    return true;
}

void WholeFile::abandon() {
    if (fd_ < 0) return;
    close(std::exchange(fd_, -1));
    unlink(temporary_.c_str());
    temporary_.clear();
}

bool write_path_whole(const std::string& path, std::string_view bytes, std::string& why) {
    WholeFile file;
    const bool ok = file.open(path) && file.write(bytes) && file.commit();
    why = ok ? std::string() : file.error();
    return ok;
}

bool write_file_whole(const char* name, std::string_view bytes) {
    host().file_write_begins();
    WholeFile file;
    const bool ok =
        file.open(name, WholeFile::LINKS_REPLACED) && file.write(bytes) && file.commit();
    host().file_write_ends();
    return ok;
}
