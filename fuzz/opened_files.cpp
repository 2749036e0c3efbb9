// The watch: in a child process, a seccomp filter turns each open into a signal whose handler
// looks at the path. One outside the prefixes is noted and refused; one inside is opened by
// the handler itself, through the one instruction the filter lets open, so that the code goes
// on as it would. Only on x86-64 Linux, where the registers of a system call are known.
#include "fuzz/opened_files.h"

#include <cstring>

#if defined(__linux__) && defined(__x86_64__)
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

// open_gate(nr, a, b, c, d): the system call nr with those arguments, made by the one
// `syscall` instruction the filter lets through; open_gate_after is the address after it, as
// the kernel reports the instruction pointer of a call.
extern "C" long open_gate(long nr, long a, long b, long c, long d);
extern "C" char open_gate_after[];
asm(".text\n"
    ".globl open_gate\n"
    ".type open_gate, @function\n"
    "open_gate:\n"
    "    movq %rdi, %rax\n"
    "    movq %rsi, %rdi\n"
    "    movq %rdx, %rsi\n"
    "    movq %rcx, %rdx\n"
    "    movq %r8, %r10\n"
    "    syscall\n"
    ".globl open_gate_after\n"
    "open_gate_after:\n"
    "    ret\n");

namespace {

// The child's own copies, set before the filter goes in.
const std::vector<std::string>* allowed_prefixes = nullptr;
int report_fd = -1;
bool reported = false;

// Under one of the prefixes, and not up out of it again ("/../").
bool allowed(const char* path) {
    const std::size_t length = std::strlen(path);
    if (std::strstr(path, "/../") || (length >= 3 && std::strcmp(path + length - 3, "/..") == 0))
        return false;
    for (const std::string& prefix : *allowed_prefixes)
        if (std::strncmp(path, prefix.c_str(), prefix.size()) == 0) return true;
    return false;
}

void on_open(int, siginfo_t* info, void* context) {
    auto* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long nr = info->si_syscall;
    const long a = registers[REG_RDI], b = registers[REG_RSI], c = registers[REG_RDX],
               d = registers[REG_R10];
    const char* path = reinterpret_cast<const char*>(nr == SYS_open ? a : b);
    if (path && !allowed(path)) {
        if (!reported) {
            reported = true;
            open_gate(SYS_write, report_fd, reinterpret_cast<long>(path),
                      static_cast<long>(std::strlen(path)), 0);
        }
        registers[REG_RAX] = -EACCES;
        return;
    }
    registers[REG_RAX] = open_gate(nr, a, b, c, d);
}

bool watch_opens() {
    struct sigaction action {};
    action.sa_sigaction = on_open;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    if (sigaction(SIGSYS, &action, nullptr) != 0) return false;
    const auto gate = reinterpret_cast<unsigned long>(open_gate_after);
    const auto low = static_cast<unsigned>(gate & 0xffffffffUL);
    const auto high = static_cast<unsigned>(gate >> 32);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The gate's own call goes through; any other open is brought to the handler.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer) + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

} // namespace

std::string opened_outside(const std::vector<std::string>& prefixes,
                           const std::function<void()>& what) {
    int report[2];
    if (pipe(report) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        allowed_prefixes = &prefixes;
        report_fd = report[1];
        // 2: no watch could be had here; 0: watched (what it opened outside is in the pipe).
        if (!watch_opens()) _exit(2);
        what();
        _exit(0);
    }
    close(report[1]);
    std::string path;
    char block[256];
    for (ssize_t got; child > 0 && (got = read(report[0], block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        path.append(block, static_cast<std::size_t>(got));
    }
    close(report[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return path;
}

#else

std::string opened_outside(const std::vector<std::string>&, const std::function<void()>&) {
    return "";
}

#endif
