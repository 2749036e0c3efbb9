// A file grown past the size limit (ulimit -f) sends its writer SIGXFSZ, which would end the
// program at once and leave its temporary file behind. With this handler the write fails
// instead (EFBIG) and the program says so, as for a full disk; the signal sent from outside is
// an end like any other. For programs without a terminal to give back (the terminal host has
// its own handler).
#pragma once

#include <signal.h>
#include <unistd.h>

inline void on_file_size_signal_only_fails_writes(int sig, siginfo_t* info, void*) {
    const bool from_own_write = info && ((info->si_code == SI_USER && info->si_pid == getpid()) ||
                                         info->si_code == SI_KERNEL);
    if (from_own_write) return;
    signal(sig, SIG_DFL);
    raise(sig); // taken as the handler returns
}

// Leaves a signal ignored from the start (a parent's choice) as it is.
inline void make_file_size_signal_fail_writes() {
    struct sigaction before {};
    if (sigaction(SIGXFSZ, nullptr, &before) == 0 && before.sa_handler == SIG_IGN &&
        !(before.sa_flags & SA_SIGINFO))
        return;
    struct sigaction action {};
    action.sa_sigaction = on_file_size_signal_only_fails_writes;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}
