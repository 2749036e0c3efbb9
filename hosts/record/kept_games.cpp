/*
 * Works out where recordings are kept, starts a new one there, reopens an old one for appending,
 * and lists what the folder holds. Starting and reopening both take a non-blocking exclusive
 * `flock` on the descriptor used for writing, so the lock lasts while that descriptor stays open.
 * `is_game_name` decides what counts as a kept game both in the listing and for a single path, so
 * the names `keep_new_game` makes must go on passing it.
 */
#include "hosts/record/kept_games.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/disk.h"
#include "platform/printable.h"

namespace {

// A HOME that is unset or relative gives way to the password database; an empty string means
// neither held an absolute path.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// Every missing folder on the way, each the user's alone.
bool make_folders(const std::string& path, std::string& why) {
    // For "/a/b" this makes "/a", then finds no further slash, so `substr` gives the whole path,
    // "/a/b" is made and the loop ends.
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + printable(part) + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST is also what mkdir says when a plain file has the name, so the last part is checked
    // to be a folder.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = printable(path) + " is not a folder";
        return false;
    }
    return true;
}

bool is_game_name(const char* name) {
    const std::size_t length = std::strlen(name);
    // The prefix takes 3 characters and the ending 6, so more than 9 leaves at least one between
    // them and keeps `length - 6` inside the name.
    return length > 9 && std::strncmp(name, "q7-", 3) == 0 &&
           std::strcmp(name + length - 6, ".q7rec") == 0;
}

} // namespace

bool kept_games_folder(bool make, std::string& folder, std::string& why) {
    // A relative XDG_STATE_HOME is not one, by the rule that defines it.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        folder = state;
    } else {
        const std::string home = home_folder();
        if (home.empty()) {
            why = "no home folder to keep it in";
            return false;
        }
        folder = home + "/.local/state";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/q7";
    // Without `make` the path is given back unchecked, and the folder may not exist.
    return !make || make_folders(folder, why);
}

bool keep_new_game(Recorder& recorder, const std::string& folder, std::time_t start,
                   const std::vector<std::string>& game_arguments) {
    std::tm local{};
    localtime_r(&start, &local);
    char name[64];
    // The process number keeps apart two games begun in the same second.
    std::snprintf(name, sizeof name, "q7-%04d%02d%02d-%02d%02d%02d-%ld.q7rec", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long>(getpid()));
    if (!recorder_open(recorder, folder + "/" + name, start, game_arguments)) return false;
    if (flock(recorder.fd, LOCK_EX | LOCK_NB) != 0) {
        recorder.error = "cannot lock " + printable(recorder.path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int open_to_go_on(const std::string& path, bool& busy, std::string& why) {
    busy = false;
    std::string target;
    if (!plain_file_target(path, true, target, why)) return -1;
    // O_NONBLOCK keeps the open from hanging on a pipe put at this path, before fstat can turn it
    // down.
    const int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = fd < 0 ? std::strerror(errno) : "is not a plain file";
        if (fd >= 0) close(fd);
        return -1;
    }
    // A system without locks (the page's own files) has no second q7 to keep out.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOSYS && errno != EOPNOTSUPP) {
        busy = errno == EWOULDBLOCK;
        // The reason is taken before `close`, which may change errno.
        why = busy ? "another q7 is playing it" : std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> kept_games(const std::string& folder) {
    struct Game {
        std::string path;
        timespec changed;
    };
    std::vector<Game> games;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    while (const dirent* entry = readdir(dir)) {
        if (!is_game_name(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link with a fitting name is not listed.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            games.push_back({path, st.st_mtim});
    }
    closedir(dir);
    std::sort(games.begin(), games.end(), [](const Game& a, const Game& b) {
        if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
        if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
        // Equal times fall back to the path, so the order never depends on how readdir gave the
        // entries.
        return a.path > b.path;
    });
    std::vector<std::string> paths;
    for (const Game& game : games) paths.push_back(game.path);
    return paths;
}

bool is_kept_game(const std::string& folder, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat in {
    }, kept{};
    // Folders are compared by device and inode, so a relative path or one through a link still
    // matches; the file itself need not exist.
    return stat(parent.c_str(), &in) == 0 && stat(folder.c_str(), &kept) == 0 &&
           in.st_dev == kept.st_dev && in.st_ino == kept.st_ino &&
           is_game_name(path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}
