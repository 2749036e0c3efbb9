// Holding off the signals that end a program at once (Ctrl-C, SIGTERM, SIGHUP, Ctrl-\) while a
// file is written through a temporary one beside it, so that an end leaves the folder as it was
// or with the whole new file, never with the temporary one; they take effect as soon as the
// hold is let go. Hosts whose program a signal can end call these from `file_write_begins` and
// `file_write_ends`.
#pragma once

#include <signal.h>

// Returns the signal mask to go back to.
inline sigset_t hold_end_signals() {
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &before);
    return before;
}

inline void release_end_signals(const sigset_t& before) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
