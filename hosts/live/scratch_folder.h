// The folder a replay works in, so that the proof files the replayed game writes never touch
// the player's own: it goes however the program ends, by its own end or by an end signal
// (the hosts' handlers call `remove_scratch_folder` before they end the program). What is
// removed is found through a descriptor opened when the folder is made, with system calls
// only, so that a handler may do it. The game writes plain files there and nothing else: a
// symbolic link is removed, never followed, and a folder that should not be there keeps the
// scratch folder too, rather than being searched.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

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

// Safe in a signal handler. A second call finds nothing to do.
inline void remove_scratch_folder() {
    const int fd = scratch_folder_fd;
    if (fd < 0) return;
    scratch_folder_fd = -1;
    alignas(dirent64) char entries[4096];
    ssize_t length;
    while ((length = getdents64(fd, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) unlinkat(fd, name, 0);
        }
    }
    close(fd);
    rmdir(scratch_folder_path);
}
