/*
 * Counts host time from one steady-clock reading, and lets an optional's lifetime span a file
 * write.
 */
#include "hosts/live/native_host.h"

#include <chrono>

#include "hosts/live/end_signals.h"

NativeHost::NativeHost() : start_ns_(steady_ns()) {}

std::int64_t NativeHost::steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t NativeHost::now_ms() {
    return (steady_ns() - start_ns_) / 1000000;
}

std::int64_t NativeHost::ns_until(std::int64_t deadline_ms) const {
    // Keeps the fraction `now_ms` drops: 2.5 ms in, a deadline of 3 gives 500000.
    return start_ns_ + deadline_ms * 1000000 - steady_ns();
}

void NativeHost::file_write_begins() {
    writing_.emplace();
}

void NativeHost::file_write_ends() {
    // May not return: an end signal noted during the write ends the program here.
    writing_.reset();
}
