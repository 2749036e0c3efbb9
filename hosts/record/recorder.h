// The recorder: while a game runs, the q7-sim script that plays it again exactly.
//
// First the line naming this program's version, then the clock at the start and the game's
// arguments, then for every key handed to the PC the `wait` since the game took the key before
// (left out when 0) and the key's own line, and at the end the wait for which the game ran on
// after its last key. Each key's lines go out in one write as it is handed over, and while no
// key comes the time the game has run on goes out as a `wait` every second or so (waits add up
// until the next key), so that a game cut off by a signal or a crash leaves a recording that
// plays up to the moment it stopped.
//
// What was at the path stays until the recording's first lines are on the disk: a recording
// that cannot be begun (a full disk, a folder that cannot be written) leaves it as it was and
// nothing else. A write the disk refuses later is taken back to the last whole key, so that
// the file still plays up to there, and the recorder says so at the end.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless.h"

// Someone who follows the recording as it is written (the party's room): every line, as it
// goes to the file, and the game's time as it passes.
class RecordingListener {
  public:
    virtual ~RecordingListener() = default;
    virtual void lines(std::string_view text) = 0;
    // Every key the game will take before `game_ms` is in the lines already.
    virtual void game_time(std::int64_t game_ms) = 0;
};

struct Recorder {
    int fd = -1;
    // Given the lines too; with a listener and no file, the recording is followed, not kept.
    RecordingListener* listener = nullptr;
    std::string path;
    std::string error; // the first write that failed, said for a person; empty while all went
    long keys = 0;
    std::int64_t bytes = 0;           // written and whole, up to the last line
    std::int64_t wait_written_ms = 0; // of the wait before the next key, what is written already
};

// How much time without a key goes out in one `wait` while the game runs on.
constexpr std::int64_t RECORDER_WAIT_STEP_MS = 1000;

// Makes `path` a recording of its first lines, in place of what was there. False with the
// reason in `recorder.error` when it cannot be made; `path` is then as it was.
bool recorder_open(Recorder& recorder, const std::string& path, std::time_t clock,
                   const std::vector<std::string>& game_arguments);
// Goes on with the recording at `fd`, a plain file open for appending that holds a whole
// recording of `keys` keys whose lines after its last key wait `end_wait_ms` in all: what
// comes next is written after it, as though the game had never stopped.
void recorder_append(Recorder& recorder, const std::string& path, int fd, std::int64_t end_wait_ms,
                     long keys);
// One key handed to the PC, `wait_ms` after the game took the key before it.
void recorder_key(Recorder& recorder, std::int64_t wait_ms, const ScriptKey& key);
// The game has run on `wait_ms` since it took its last key: written when a step has passed.
void recorder_time(Recorder& recorder, std::int64_t wait_ms);
// The game ended by itself `wait_ms` after it took its last key.
void recorder_end(Recorder& recorder, std::int64_t wait_ms);
void recorder_close(Recorder& recorder);
// A recording with no file, whose lines only `listener` is given; it begins with its first
// lines.
void recorder_follow_only(Recorder& recorder, RecordingListener* listener, std::time_t clock,
                          const std::vector<std::string>& game_arguments);

// The recording's first lines, as recorder_open writes them.
std::string recording_header(std::time_t clock, const std::vector<std::string>& game_arguments);
