// The signals that end a program, one list for every host, and what a host does with them.
//
// Every signal whose default ends the program without a crash ends the game the same way:
// whatever the host must give back (a raw terminal) is given back, a replay's scratch folder
// goes, and the program ends with the status a shell expects (128 + the signal's number). An
// end that comes while a file is written through a temporary one beside it waits until the
// file is whole, so that the folder keeps the old file or the whole new one, never the
// temporary one.
//
// The program holds them from its first moment (`HeldSignals`, before any scratch folder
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

// Holds a set of signals in this thread while it lives (and in the threads started meanwhile,
// for good): by default the end signals. The mask before comes back when it goes, or at
// `release`; a hold made ONLY_WHEN_RELEASED outlives its scope: a program that ends before the
// handlers its hold waits for are in ends with what waits still held, never by its default.
class HeldSignals {
  public:
    enum Ends { AT_SCOPE_END, ONLY_WHEN_RELEASED };
    explicit HeldSignals(const sigset_t& set = held_end_signals(), Ends ends = AT_SCOPE_END)
        : ends_(ends) {
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~HeldSignals() {
        if (ends_ == AT_SCOPE_END) release();
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The mask from before the hold, for a moment that takes the signals as they were.
    const sigset_t& before() const { return before_; }

    void release() {
        if (!held_) return;
        held_ = false;
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }

  private:
    sigset_t before_;
    Ends ends_;
    bool held_ = true;
};

// What a host gives back before the program ends; async-signal-safe.
using GiveBack = void (*)();

// A handler for every end signal, each run with every other signal held, so that no second end
// cuts the first one short. An end signal ignored when the program starts (nohup, a parent's
// choice) stays ignored.
void install_end_handlers(GiveBack give_back);
// The defaults again (those ignored at the start stay ignored).
void remove_end_handlers();

// Around a file's write, while it lives: the end signals held in this thread, and one that
// another thread takes meanwhile noted, so that either takes effect as soon as the file is done.
class HeldForWrite {
  public:
    HeldForWrite();
    ~HeldForWrite();
    HeldForWrite(const HeldForWrite&) = delete;
    HeldForWrite& operator=(const HeldForWrite&) = delete;

  private:
    HeldSignals held_;
};

// The end, from a handler or from the game's own thread (a terminal that hung up): the host's
// give-back, the scratch folder, the status of an end by `sig`. Async-signal-safe.
[[noreturn]] void end_now(int sig);
