// The end of a program's standard output: what it printed is flushed and checked, so that
// output that went nowhere (a full disk, /dev/full, a pipe that failed) is never taken for
// output written.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

// The status of a program whose output was lost, whatever the status it would have had: one
// that no program of ours gives for anything else.
constexpr int STATUS_OUTPUT_LOST = 4;

// `status` when all of standard output was written; otherwise says so on standard error and
// gives STATUS_OUTPUT_LOST.
inline int status_after_output(const char* program, int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int why = errno;
    if (flushed && !std::ferror(stdout)) return status;
    if (why != 0)
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(why));
    else
        std::fprintf(stderr, "%s: cannot write standard output\n", program);
    return STATUS_OUTPUT_LOST;
}
