// Files written whole or not at all, and read only where a plain file stands: whatever is at the
// path beforehand, a write either puts the whole new file there or leaves everything as it was,
// with no temporary file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "goals_folder.h"
#include "platform/disk.h"

namespace fs = std::filesystem;

namespace {

// What the folder holds beforehand, under the name written to ("out") and beside it.
enum class Before {
    NOTHING,
    OLD_FILE,
    FOLDER,
    FIFO,
    DEVICE,
    LINK_TO_FILE,
    LINK_TO_FOLDER,
    LINK_TO_FIFO,
    LINK_TO_DEVICE,
    LINK_TO_NOTHING,
};

// False when this machine does not let the test make it (a device node needs root).
bool make(Before before) {
    switch (before) {
    case Before::NOTHING: return true;
    case Before::OLD_FILE: write_bytes("out", "old"); return chmod("out", 0640) == 0;
    case Before::FOLDER: return mkdir("out", 0755) == 0;
    case Before::FIFO: return mkfifo("out", 0644) == 0;
    case Before::DEVICE: return mknod("out", S_IFCHR | 0644, makedev(1, 7)) == 0;
    case Before::LINK_TO_FILE: write_bytes("target", "old"); return symlink("target", "out") == 0;
    case Before::LINK_TO_FOLDER: return mkdir("target", 0755) == 0 && symlink("target", "out") == 0;
    case Before::LINK_TO_FIFO: return mkfifo("target", 0644) == 0 && symlink("target", "out") == 0;
    case Before::LINK_TO_DEVICE:
        return mknod("target", S_IFCHR | 0644, makedev(1, 7)) == 0 && symlink("target", "out") == 0;
    case Before::LINK_TO_NOTHING: return symlink("target", "out") == 0;
    }
    return false;
}

struct Case {
    const char* what;
    Before before;
    bool written;
    const char* why; // the reason given when it is not
};

const Case CASES[] = {
    {"a new file", Before::NOTHING, true, ""},
    {"an older file", Before::OLD_FILE, true, ""},
    {"a folder", Before::FOLDER, false, "is a folder"},
    {"a FIFO", Before::FIFO, false, "is a FIFO"},
    {"a device", Before::DEVICE, false, "is a device"},
    {"a link to a file", Before::LINK_TO_FILE, true, ""},
    {"a link to a folder", Before::LINK_TO_FOLDER, false, "is a link to a folder"},
    {"a link to a FIFO", Before::LINK_TO_FIFO, false, "is a link to a FIFO"},
    {"a link to a device", Before::LINK_TO_DEVICE, false, "is a link to a device"},
    {"a link to nothing", Before::LINK_TO_NOTHING, false, "is a link to nothing"},
};

struct Entry {
    fs::file_type type;
    std::string bytes; // of a plain file
    bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> contents(const GameFolder& folder) {
    std::map<std::string, Entry> found;
    for (const std::string& name : folder.names()) {
        const fs::file_status status = fs::symlink_status(name);
        found[name] = {status.type(),
                       status.type() == fs::file_type::regular ? file_bytes(name) : ""};
    }
    return found;
}

TEST(Disk, AFileIsWrittenWholeOrWhatWasThereStays) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        if (!make(c.before)) {
            std::printf("skipped %s: cannot be made here\n", c.what);
            continue;
        }
        const auto before = contents(folder);
        std::string why;
        EXPECT_EQ(write_path_whole("out", "new bytes", why), c.written);
        EXPECT_EQ(why, c.why);
        if (!c.written) {
            EXPECT_EQ(contents(folder), before);
            continue;
        }
        // Only the plain file changed, to the new bytes, keeping its permissions; a link stays.
        const std::string file = c.before == Before::LINK_TO_FILE ? "target" : "out";
        auto expected = before;
        expected[file] = {fs::file_type::regular, "new bytes"};
        EXPECT_EQ(contents(folder), expected);
        if (c.before == Before::OLD_FILE) {
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
    }
}

// The game's own files never follow a link planted under their name: the link is replaced.
TEST(Disk, TheGamesFileReplacesALinkAndRefusesWhatIsNoFile) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        if (!make(c.before)) continue;
        const auto before = contents(folder);
        const bool link = fs::is_symlink("out");
        WholeFile file;
        const bool written =
            file.open("out", WholeFile::LINKS_REPLACED) && file.write("new bytes") && file.commit();
        EXPECT_EQ(written, link || c.written);
        if (!written) {
            EXPECT_EQ(contents(folder), before);
            continue;
        }
        EXPECT_EQ(fs::symlink_status("out").type(), fs::file_type::regular);
        EXPECT_EQ(file_bytes("out"), "new bytes");
        if (before.count("target")) {
            EXPECT_EQ(contents(folder).at("target"), before.at("target"));
        }
    }
}

// A stream dropped before its commit, or refused by a full disk, leaves nothing behind.
TEST(Disk, AStreamNotCommittedLeavesTheOldFile) {
    GameFolder folder;
    write_bytes("out", "old");
    {
        WholeFile file;
        ASSERT_TRUE(file.open("out"));
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(contents(folder),
              (std::map<std::string, Entry>{{"out", {fs::file_type::regular, "old"}}}));

    // A device is refused, not written into: /dev/full is never tried.
    std::string why;
    EXPECT_FALSE(write_path_whole("/dev/full", "x", why));
    EXPECT_EQ(why, "is a device");
}

// write_path_whole as the user nobody, in a child: root writes into any folder. The result's
// reason, or "written" when the write went through.
std::string write_as_nobody(const char* path, const std::string& data) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        std::string why = "could not become nobody";
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0)
            why = write_path_whole(path, data, why) ? "written" : why;
        const ssize_t ignored = write(pipe_fds[1], why.data(), why.size());
        (void)ignored;
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return why;
}

TEST(Disk, AReadOnlyFolderRefusesAndKeepsItsFile) {
    GameFolder folder;
    write_bytes("out", "old");
    chmod(".", 0555);
    std::string why;
    if (geteuid() == 0) {
        why = write_as_nobody("out", "new");
    } else {
        EXPECT_FALSE(write_path_whole("out", "new", why));
    }
    EXPECT_EQ(why, "Permission denied");
    chmod(".", 0755);
    EXPECT_EQ(contents(folder),
              (std::map<std::string, Entry>{{"out", {fs::file_type::regular, "old"}}}));
}

TEST(Disk, ReadingTakesOnlyAPlainFileAndNeverWaitsOnAFifo) {
    struct ReadCase {
        const char* what;
        Before before;
        const char* why;
    };
    const ReadCase cases[] = {
        {"nothing", Before::NOTHING, "no such file"},
        {"a file", Before::OLD_FILE, ""},
        {"a folder", Before::FOLDER, "is a folder"},
        {"a FIFO", Before::FIFO, "is a FIFO"},
        {"a device", Before::DEVICE, "is a device"},
        {"a link to a file", Before::LINK_TO_FILE, ""},
        {"a link to a FIFO", Before::LINK_TO_FIFO, "is a FIFO"},
        {"a link to nothing", Before::LINK_TO_NOTHING, "no such file"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        if (!make(c.before)) continue;
        std::string bytes, why;
        EXPECT_EQ(read_plain_file("out", 100, bytes, why), *c.why == '\0');
        EXPECT_EQ(why, c.why);
        if (*c.why == '\0') {
            EXPECT_EQ(bytes, "old");
        }
    }
    // The limit is the largest size read.
    for (const std::size_t size : {100, 101}) {
        SCOPED_TRACE(size);
        GameFolder folder;
        write_bytes("out", std::string(size, 'x'));
        std::string bytes, why;
        EXPECT_EQ(read_plain_file("out", 100, bytes, why), size <= 100);
        EXPECT_EQ(why, size <= 100 ? "" : "is too large");
        EXPECT_EQ(bytes.size(), size <= 100 ? size : 0);
    }
}

// The rename that puts the file in place fails (a folder planted at the path after the file
// was begun): the commit says so, and the temporary file goes; the folder stays as planted.
TEST(Disk, AFailedRenameLeavesNoTemporaryFile) {
    for (const bool open_after : {false, true}) {
        SCOPED_TRACE(open_after ? "commit_open" : "commit");
        GameFolder folder;
        WholeFile file;
        ASSERT_TRUE(file.open("out"));
        ASSERT_TRUE(file.write("new bytes"));
        ASSERT_EQ(mkdir("out", 0755), 0);
        if (open_after) {
            EXPECT_EQ(file.commit_open(), -1);
        } else {
            EXPECT_FALSE(file.commit());
        }
        EXPECT_EQ(file.error(), "Is a directory");
        EXPECT_EQ(contents(folder),
                  (std::map<std::string, Entry>{{"out", {fs::file_type::directory, ""}}}));
    }
}

} // namespace
