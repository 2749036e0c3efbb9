// libFuzzer target: the proof checker, fed any bytes under any name. Whatever comes in, its
// line for a person is one line with nothing that could steer a terminal, and what it calls
// genuine is a proof of a real goal at a real moment.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "goals/proof_check.h"

namespace {

constexpr const char* NAMES[] = {"8m_clear.txt", "q7_clear.txt", "8t_clear.txt", "p3_8mclr.txt",
                                 "p8_q7clr.txt", "p1_8tclr.txt", "proof.txt"};

} // namespace

// The first byte picks the file's name; a name of the fuzzer's own follows a 0xFF first byte,
// up to the first NUL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string name = NAMES[data[0] % std::size(NAMES)];
    if (data[0] == 0xFF) {
        const std::size_t end = rest.find('\0');
        name = std::string(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    const ProofReading reading = check_proof(rest, name);
    const std::string line = describe_proof(name, reading);
    check(fit_for_a_terminal(line), "the verdict holds a control byte");
    check(reading.genuine == reading.why.empty(), "a verdict without its reason");
    if (!reading.genuine) return 0;
    check(reading.tier >= 1 && reading.tier <= 3, "a genuine proof of no goal");
    const ProofMoment& m = reading.moment;
    check(m.month >= 1 && m.month <= 12 && m.day >= 1 && m.day <= 31 && m.hour >= 0 &&
              m.hour <= 23 && m.minute >= 0 && m.minute <= 59 && m.second >= 0 && m.second <= 60,
          "a genuine proof of no moment");
    check(!reading.several || (reading.name.size() <= 16), "a player's name longer than it can be");
    check(reading.amount >= 0, "a genuine proof of a negative amount");
    check(check_proof(rest, name).genuine, "the same file read twice reads otherwise");
    return 0;
}
