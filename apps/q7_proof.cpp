// q7-proof FILE...: says of each proof file whether its encoded stamp decodes and agrees with
// its date line, its tier and, for several players, its player's name.
// q7-proof --replay RECORDING PROOF...: whether playing the recording writes each file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "apps/help_and_version.h"
#include "apps/q7_proof_replay.h"
#include "apps/standard_output.h"
#include "goals/proof_check.h"

namespace {

// A proof file is a few hundred bytes; a long one-player name makes it longer, never this long.
constexpr std::size_t PROOF_MAX_BYTES = 1 << 20;

// Only a regular file is read, and no more of it than a proof file can be: a FIFO, a device or
// an endless standard input is refused at once instead of waited on. (The file is opened
// without waiting, so that a FIFO with no writer does not hold the open either.)
bool read_whole(const char* path, std::string& bytes, std::string& why) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot be read";
        return false;
    }
    struct stat about {};
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        close(fd);
        why = "is not a regular file";
        return false;
    }
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    while (bytes.size() <= PROOF_MAX_BYTES) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    if (!ok) {
        why = "cannot be read";
        return false;
    }
    if (bytes.size() > PROOF_MAX_BYTES) {
        why = "too large to be a proof file";
        return false;
    }
    return true;
}

} // namespace

constexpr const char* USAGE =
    "usage: q7-proof [--] FILE...\n"
    "       q7-proof --replay RECORDING PROOF...\n"
    "       q7-proof --help | --version\n"
    "Says of each proof file whether it is genuine; exit status 0 when all are. With --replay,\n"
    "whether playing the recording writes each of them. A proof file named --help, --version or\n"
    "--replay is named after --.\n";

int main(int argc, char** argv) {
    int answered = 0;
    if (answered_help_or_version(argc, argv, "q7-proof", USAGE, answered)) return answered;
    if (argc >= 2 && std::string(argv[1]) == "--replay") return replay_proofs(argc, argv);
    const int first = argc >= 2 && std::string(argv[1]) == "--" ? 2 : 1;
    if (argc <= first) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    bool all_genuine = true;
    for (int i = first; i < argc; ++i) {
        std::string bytes, why;
        ProofReading reading;
        if (!read_whole(argv[i], bytes, why)) {
            reading.why = why;
        } else {
            reading = check_proof(bytes, argv[i]);
        }
        all_genuine = all_genuine && reading.genuine;
        std::printf("%s\n", describe_proof(argv[i], reading).c_str());
    }
    return status_after_output("q7-proof", all_genuine ? 0 : 1);
}
