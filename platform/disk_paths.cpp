// What stands at a path before a program reads it or writes over it.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/disk.h"

namespace {

// What a path that is no plain file holds, said for a person.
const char* thing_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string kind_of(mode_t mode) {
    return std::string("is ") + thing_of(mode);
}

} // namespace

// Uses lstat first, so that a link is seen as itself and not as what it leads to. `target` is set
// only when the answer is true and `why` only when it is false.
bool plain_file_target(const std::string& path, bool follow_links, std::string& target,
                       std::string& why) {
    if (path.empty()) {
        why = "no file named";
        return false;
    }
    struct stat here {};
    if (lstat(path.c_str(), &here) != 0) {
        // Nothing at the path is fine, since a new file can go there. A missing parent folder
        // gives ENOENT too, so it passes here and shows only when a file is created in it.
        if (errno != ENOENT) {
            why = std::strerror(errno);
            return false;
        }
        target = path;
        return true;
    }
    // A link not followed is replaced by the file, whatever it leads to.
    if (S_ISLNK(here.st_mode) && !follow_links) {
        target = path;
        return true;
    }
    if (!S_ISLNK(here.st_mode)) {
        if (!S_ISREG(here.st_mode)) {
            why = kind_of(here.st_mode);
            return false;
        }
        target = path;
        return true;
    }
    struct stat linked {};
    // stat follows the whole chain of links, so ENOENT here means that its end is missing although
    // the link itself exists.
    if (stat(path.c_str(), &linked) != 0) {
        why = errno == ENOENT ? "is a link to nothing" : std::strerror(errno);
        return false;
    }
    if (!S_ISREG(linked.st_mode)) {
        why = std::string("is a link to ") + thing_of(linked.st_mode);
        return false;
    }
    char resolved[PATH_MAX];
    // The link's final file is the one to replace: a rename over `path` itself would put the new
    // file where the link stands.
    if (!realpath(path.c_str(), resolved)) {
        why = std::strerror(errno);
        return false;
    }
    target = resolved;
    return true;
}

int open_plain_file(const std::string& path, std::string& why) {
    struct stat seen {};
    if (stat(path.c_str(), &seen) != 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(seen.st_mode)) {
        why = kind_of(seen.st_mode);
        return -1;
    }
    // Without waiting, in case something else was put there meanwhile; looked at again once open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    // Asks about the open descriptor, which cannot change to another file as the path can.
    if (fstat(fd, &seen) != 0) {
        why = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(seen.st_mode)) {
        why = kind_of(seen.st_mode);
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool read_plain_file(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& why) {
    const int fd = open_plain_file(path, why);
    if (fd < 0) return false;
    // Cleared only once the file is open: a refused open leaves `bytes` alone, while a later
    // failure leaves what was read so far.
    bytes.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0) break;
        // Checked before the block is added, so `bytes` never grows beyond `limit`: with a limit
        // of 100000, 65536 bytes held and 40000 more make 105536, which is refused.
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            why = "is too large";
            close(fd);
            return false;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}
