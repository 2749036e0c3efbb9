// q7-peak-memory FILE PROGRAM [ARGUMENTS...]: runs the program and writes its peak resident
// memory in kB and its exit status to FILE ("KB STATUS"), exiting with the program's status.
//
// The kernel's figure (getrusage of the child) counts what the process held before its exec
// as well, so the child is made from this small program, not from the caller (a Python that
// forks would lend it its own few megabytes).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: q7-peak-memory FILE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) return 2;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    std::fprintf(out, "%ld %d\n", usage.ru_maxrss, code);
    std::fclose(out);
    return code;
}
