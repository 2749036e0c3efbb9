// The folder a replay works in, so that the proof files the replayed game writes never touch
// the player's own: it goes however the program ends, by its own end or by an end signal
// (the hosts' handlers call `remove_scratch_folder` before they end the program). What is
// removed is found through a descriptor opened when the folder is made, with system calls
// only, so that a handler may do it. The game writes plain files there and nothing else: a
// symbolic link is removed, never followed, and a folder that should not be there keeps the
// scratch folder too, rather than being searched from a handler (`ScratchFolder` removes it
// whole at the program's own end).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "hosts/live/end_signals.h"

inline volatile sig_atomic_t scratch_folder_fd = -1;
inline char scratch_folder_path[PATH_MAX];

// `path`: a folder just made, named from the root. False when it cannot be kept.
inline bool keep_scratch_folder(const char* path) {
    if (path[0] != '/' || std::strlen(path) >= sizeof scratch_folder_path) return false;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::strcpy(scratch_folder_path, path);
    scratch_folder_fd = fd;
    return true;
}

// Safe in a signal handler. A second call finds nothing to do. Names are unlinked while the
// folder is read, which may make the reading skip some: it is read again from its start until a
// reading finds nothing more to remove.
inline void remove_scratch_folder() {
    const int fd = scratch_folder_fd;
    if (fd < 0) return;
    scratch_folder_fd = -1;
    alignas(dirent64) char entries[4096];
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(fd, 0, SEEK_SET) != 0) break;
        ssize_t length;
        while ((length = getdents64(fd, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
                    unlinkat(fd, name, 0) == 0)
                    removed = true;
            }
        }
    }
    close(fd);
    rmdir(scratch_folder_path);
}

// The scratch folder of a program: made in the temporary folder as PREFIX-XXXXXX and known to
// the end handlers from the moment it exists, worked in from `enter`, and gone with what the
// game wrote in it when the object goes (or at `remove`), the current folder given back first.
class ScratchFolder {
  public:
    ScratchFolder() = default;
    ~ScratchFolder() { remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False, with nothing left behind, when it cannot be made.
    bool make(const char* prefix) {
        std::error_code code;
        std::filesystem::path folder = std::filesystem::temp_directory_path(code);
        if (!code) folder = std::filesystem::absolute(folder, code);
        if (code) return false;
        std::string name = (folder / (std::string(prefix) + "-XXXXXX")).string();
        // Held meanwhile: an end signal finds the folder known to its handler, or not made.
        HeldSignals held;
        if (!mkdtemp(name.data())) return false;
        if (!keep_scratch_folder(name.c_str())) {
            rmdir(name.c_str());
            return false;
        }
        path_ = name;
        return true;
    }

    // Makes it the current folder, the one before kept for `remove`.
    bool enter() {
        std::error_code code;
        before_ = std::filesystem::current_path(code);
        if (code) return false;
        std::filesystem::current_path(path_, code);
        if (code) before_.clear();
        return !code;
    }

    const std::string& path() const { return path_; }

    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        if (!before_.empty()) std::filesystem::current_path(before_, ignored);
        {
            // Held meanwhile: an end signal now finds the folder whole or gone, never half.
            HeldSignals held;
            remove_scratch_folder();
        }
        // What the handler's way leaves (a folder that something else made in it) goes too.
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
        before_.clear();
    }

  private:
    std::string path_;
    std::filesystem::path before_;
};
