// The PC's disk, and every file the programs write or read: written whole or not at all, read
// only where a plain file stands.
//
// A file is written to a fresh temporary file beside it, flushed to the disk, then renamed over
// the old one: a write that fails anywhere leaves what was at the path as it was and no
// temporary file. A folder, FIFO or device at the path (or a symbolic link to one, or to
// nothing) is refused and left alone, never removed or written into; a symbolic link to a plain
// file has that file replaced and stays a link. A file replaced keeps its permissions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Makes `name` (in the current folder) hold exactly `bytes`, as the game writes its files.
// False when any step failed. The host is told while the temporary file exists
// (`Host::file_write_begins`, `file_write_ends`).
bool write_file_whole(const char* name, std::string_view bytes);

// A file written as a stream, whole or not at all: `open`, `write` any number of times, then
// `commit`, which puts it in place. Dropped or failed before its commit, it leaves nothing.
// The caller holds off the signals that could end the program while one is open.
class WholeFile {
  public:
    WholeFile() = default;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile() { abandon(); }

    enum Links { LINKS_FOLLOWED, LINKS_REPLACED };
    bool open(const std::string& path, Links links = LINKS_FOLLOWED);
    bool write(std::string_view bytes);
    // Writes over what is already written at `offset` (a header whose sizes come last).
    bool write_at(std::uint64_t offset, std::string_view bytes);
    bool commit();
    // Puts the file in place as `commit` does, and hands over its descriptor, open for writes
    // that then go straight into the file in place; -1 when it cannot.
    int commit_open();
    void abandon();
    // Why the last step failed, for a person ("is a folder", "No space left on device").
    const std::string& error() const { return error_; }
    // The temporary file while one is open, empty otherwise.
    const std::string& temporary() const { return temporary_; }

  private:
    bool sync();
    int fd_ = -1;
    std::string target_;    // the plain file replaced: `path`, or what its link points to
    std::string temporary_; // beside the target
    std::string error_;
};

// `path` written whole at once; false with the reason in `why`.
bool write_path_whole(const std::string& path, std::string_view bytes, std::string& why);

// Where a new file may go at `path`: true with the path to write (`path` itself, or with
// `follow_links` the plain file a symbolic link there leads to); false, with the reason, for
// anything but a plain file, nothing, or (unfollowed) a link.
bool plain_file_target(const std::string& path, bool follow_links, std::string& target,
                       std::string& why);

// Opens `path` for reading when it is a plain file (through symbolic links); a folder, FIFO or
// device is refused without being opened, so that reading never waits on one. -1 with the
// reason in `why` otherwise.
int open_plain_file(const std::string& path, std::string& why);

// Reads a plain file whole, refusing one of more than `limit` bytes.
bool read_plain_file(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& why);

// Writes all of `bytes` to `fd`, through interruptions and short writes; false at an error or
// when nothing more goes (a full disk), with errno saying why.
bool write_all(int fd, std::string_view bytes);
