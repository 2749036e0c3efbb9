// --help and --version, as every program here answers them: the usage on standard output, or
// the program's name and version, and status 0 (4 if that output could not be written).
#pragma once

#include <cstdio>
#include <cstring>

#include "apps/standard_output.h"
#include "q7_version.h"

// True when the program's only argument is --help or --version, once it is answered; the
// program then exits with `status`.
inline bool answered_help_or_version(int argc, char** argv, const char* program, const char* usage,
                                     int& status) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", program, Q7_VERSION);
    } else {
        return false;
    }
    status = status_after_output(program, 0);
    return true;
}
