// The signals that end a program, one list for every host, and what a host does with them.
//
// Every signal whose default ends the program without a crash ends the game the same way:
// whatever the host must give back (a raw terminal) is given back, a replay's scratch folder
// goes, and the program ends with the status a shell expects (128 + the signal's number). An
// end that comes while a file is written through a temporary one beside it waits until the
// file is whole, so that the folder keeps the old file or the whole new one, never the
// temporary one.
//
// The program holds them from its first moment (`hold_end_signals`, before any scratch folder
// or file exists) until its host's handlers are in. Threads started meanwhile (SDL's, the
// sound device's) keep them held for good, so that every end comes to the game's own thread.
#pragma once

#include <signal.h>

// SIGRTMIN..SIGRTMAX end a program too; their numbers are known only when running.
inline constexpr int END_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE,   SIGALRM,
                                      SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                      SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,  SIGTRAP};

template <typename Visit>
void each_end_signal(Visit visit) {
    for (int sig : END_SIGNALS) visit(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
}

// The end signals that wait, all of them. SIGXFSZ too: a write past the size limit (ulimit -f)
// fails at once with EFBIG whether its signal is held or not, and the signal, held, waits for
// the handler that passes over the writer's own; unheld before the handlers are in, its default
// would end the program in the middle of the write and leave the temporary file behind.
inline sigset_t held_end_signals() {
    sigset_t set;
    sigemptyset(&set);
    each_end_signal([&](int sig) { sigaddset(&set, sig); });
    return set;
}

// Holds the end signals in this thread (and in the threads it starts from now on); returns
// the signal mask to go back to.
inline sigset_t hold_end_signals() {
    const sigset_t held = held_end_signals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    return before;
}

inline void release_end_signals(const sigset_t& before) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// What a host gives back before the program ends; async-signal-safe.
using GiveBack = void (*)();

// A handler for every end signal, each run with every other signal held, so that no second end
// cuts the first one short. An end signal ignored when the program starts (nohup, a parent's
// choice) stays ignored.
void install_end_handlers(GiveBack give_back);
// The defaults again (those ignored at the start stay ignored).
void remove_end_handlers();

// Around a file's write: an end signal meanwhile takes effect as soon as the write is done.
void end_signals_wait_for_write();
void end_signals_after_write();

// The end, from a handler or from the game's own thread (a terminal that hung up): the host's
// give-back, the scratch folder, the status of an end by `sig`. Async-signal-safe.
[[noreturn]] void end_now(int sig);
