// q7-proof FILE...: says of each proof file whether its encoded stamp decodes and agrees with
// its date line, its tier and, for several players, its player's name.
#include <cstdio>
#include <fstream>
#include <string>

#include "goals/proof_check.h"

namespace {

// A proof file is a few hundred bytes; a long one-player name makes it longer, never this long.
constexpr std::size_t PROOF_MAX_BYTES = 1 << 20;

bool read_whole(const char* path, std::string& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    bytes.resize(PROOF_MAX_BYTES + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: q7-proof FILE...\n"
                   "Says of each proof file whether it is genuine; exit status 0 when all are.\n",
                   stderr);
        return 1;
    }
    bool all_genuine = true;
    for (int i = 1; i < argc; ++i) {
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
    return all_genuine ? 0 : 1;
}
