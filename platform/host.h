// The narrow layer under the emulated PC: whatever shows it to the world.
//
// The headless host runs on a virtual clock with scripted keys; the terminal host draws the
// cells to a real terminal, reads real keys and plays the beeper through a sound device.
#pragma once

#include <cstdint>
#include <ctime>

struct BeeperEvent;  // platform/beeper.h
struct Announcement; // platform/console.h

struct Host {
    virtual ~Host() = default;
    // The host's clock, milliseconds since the PC started.
    virtual std::int64_t now_ms() = 0;
    // Returns at the deadline; the screen is shown while waiting.
    virtual void wait_until(std::int64_t deadline_ms) = 0;
    // Returns once at least one key byte is in the keyboard queue; the screen is shown while
    // waiting. May end the program instead.
    virtual void wait_for_key() = 0;
    // Moves the keys that have arrived by now into the keyboard queue, without waiting.
    virtual void poll_keys() = 0;
    // Calendar seconds at the host's now.
    virtual std::time_t calendar_now() = 0;
    // Every beeper event, as it happens.
    virtual void beeper_changed(const BeeperEvent&) {}
    // Every announcement, as it is made.
    virtual void announced(const Announcement&) {}
    // Whether the PC keeps a record of all it did for someone to read later: the beeper's
    // timeline and the console's announcements, which tests and tools look at after the game.
    // A host that plays and draws them as they come keeps nothing, so that a game of any
    // length holds no more memory than its first round.
    virtual bool keeps_records() const { return false; }
    // A file is being written through a temporary file beside it, from `file_write_begins`
    // until `file_write_ends`: a host that can end the program at any moment holds the end off
    // meanwhile, so that the folder is left as it was or with the whole new file.
    virtual void file_write_begins() {}
    virtual void file_write_ends() {}
};

// The end of the program, with its exit status. `end_program` throws it, so that the host's
// runner (a test, q7-sim, q7) sees the end without the process ending underneath it.
struct ProgramEnd {
    int status;
};
[[noreturn]] void end_program(int status);

void set_host(Host* host);
// The host under the PC. Nothing runs the PC without one: asking with none set aborts.
extern Host* current_host;
[[noreturn]] void no_host();
inline Host& host() {
    if (!current_host) no_host();
    return *current_host;
}
