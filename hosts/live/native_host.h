// A live host that is a program of its own on the player's machine (the terminal, the window):
// its clock is the machine's steady clock from the moment the host was made, and the end
// signals wait while a file is written.
#pragma once

#include <cstdint>
#include <optional>

#include "hosts/live/end_signals.h"
#include "hosts/live/live_host.h"

class NativeHost : public LiveHost {
  public:
    std::int64_t now_ms() override;
    // An end signal in the middle of writing a file would leave its temporary file behind:
    // the end signals wait while it exists and end the program as soon as it is gone.
    void file_write_begins() override;
    void file_write_ends() override;

  protected:
    NativeHost();
    static std::int64_t steady_ns();
    // How long until `deadline_ms` of the host's clock; zero or less once it has passed.
    std::int64_t ns_until(std::int64_t deadline_ms) const;

    std::int64_t start_ns_; // the steady clock at the host's time 0
    std::optional<HeldForWrite> writing_;
};
