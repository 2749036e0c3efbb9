// Files a tool writes through a temporary file while the game runs (q7-sim's sound and
// animation), so that an end signal meanwhile removes the temporary file rather than leaving
// it beside the player's own: the hosts' handlers call `remove_unfinished_files` before they
// end the program, as they remove a replay's scratch folder.
#pragma once

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

inline constexpr int UNFINISHED_FILES = 4;
inline char unfinished_file_paths[UNFINISHED_FILES][PATH_MAX];
inline volatile sig_atomic_t unfinished_file_kept[UNFINISHED_FILES];

// Safe in a signal handler.
inline void remove_unfinished_files() {
    for (int i = 0; i < UNFINISHED_FILES; ++i) {
        if (!unfinished_file_kept[i]) continue;
        unfinished_file_kept[i] = 0;
        unlink(unfinished_file_paths[i]);
    }
}

// Keeps `path` (a temporary file just made) for removal at an end signal while it lives; the
// end signals are held meanwhile by whoever makes and puts the file in place.
class UnfinishedFile {
  public:
    UnfinishedFile() = default;
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;
    ~UnfinishedFile() { forget(); }

    // False when there is no room for it (too many, or a name too long).
    bool keep(const std::string& path) {
        forget();
        std::string whole = path;
        if (!whole.empty() && whole[0] != '/') {
            char here[PATH_MAX];
            if (!getcwd(here, sizeof here)) return false;
            whole = std::string(here) + "/" + whole;
        }
        if (path.empty() || whole.size() >= PATH_MAX) return false;
        for (int i = 0; i < UNFINISHED_FILES; ++i) {
            if (unfinished_file_kept[i]) continue;
            std::memcpy(unfinished_file_paths[i], whole.c_str(), whole.size() + 1);
            unfinished_file_kept[i] = 1;
            slot_ = i;
            return true;
        }
        return false;
    }
    // The file is in place or gone: nothing to remove any more.
    void forget() {
        if (slot_ >= 0) unfinished_file_kept[slot_] = 0;
        slot_ = -1;
    }

  private:
    int slot_ = -1;
};
