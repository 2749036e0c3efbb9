#include "hosts/live/end_signals.h"

#include <unistd.h>

#include "hosts/live/scratch_folder.h"
#include "hosts/live/unfinished_files.h"

namespace {

volatile GiveBack give_back_now = nullptr;
// While a file is written, an end signal is noted here and takes effect when the file is done:
// the game's thread holds the end signals meanwhile, and one sent to another thread waits here.
volatile sig_atomic_t writing_file = 0;
volatile sig_atomic_t end_waiting = 0;

void on_end_signal(int sig) {
    if (writing_file) {
        end_waiting = sig;
        return;
    }
    end_now(sig);
}

// A file grown past the size limit (ulimit -f) sends its writer SIGXFSZ: the write fails then
// (EFBIG), and the game says honestly that the file could not be made. Sent from outside, it
// is an end like the others.
void on_file_size_signal(int sig, siginfo_t* info, void*) {
    const bool from_own_write = info && ((info->si_code == SI_USER && info->si_pid == getpid()) ||
                                         info->si_code == SI_KERNEL);
    if (!from_own_write) on_end_signal(sig);
}

bool ignored_at_start(int sig) {
    struct sigaction before {};
    return sigaction(sig, nullptr, &before) == 0 && !(before.sa_flags & SA_SIGINFO) &&
           before.sa_handler == SIG_IGN;
}

} // namespace

[[noreturn]] void end_now(int sig) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (GiveBack back = give_back_now) back();
    remove_scratch_folder();
    remove_unfinished_files();
    _exit(128 + sig);
}

void install_end_handlers(GiveBack give_back) {
    give_back_now = give_back;
    each_end_signal([](int sig) {
        if (ignored_at_start(sig)) return;
        struct sigaction action {};
        sigfillset(&action.sa_mask);
        if (sig == SIGXFSZ) {
            action.sa_sigaction = on_file_size_signal;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
        } else {
            action.sa_handler = on_end_signal;
        }
        sigaction(sig, &action, nullptr);
    });
}

void remove_end_handlers() {
    each_end_signal([](int sig) {
        if (!ignored_at_start(sig)) signal(sig, SIG_DFL);
    });
    give_back_now = nullptr;
}

HeldForWrite::HeldForWrite() {
    writing_file = 1;
}

HeldForWrite::~HeldForWrite() {
    writing_file = 0;
    if (end_waiting) end_now(end_waiting);
}
