/*
 * Keeps one shared generator state, which each draw advances, so the order of calls decides the
 * values.
 */
#include "platform/random.h"

namespace {
RandomState the_random;
}

RandomState& random_state() {
    return the_random;
}

void seed_random(unsigned seed) {
    the_random.state = seed & 0xFFFFu;
}

int next_random() {
    the_random.state = the_random.state * 22695477u + 1u;
    // From state 1 the next state is 22695478, which gives 346.
    return static_cast<int>((the_random.state >> 16) & 0x7FFFu);
}

int random_below(int n) {
    // A 32-bit product, as the PC computes it.
    auto product = static_cast<std::uint32_t>(next_random()) * static_cast<std::uint32_t>(n);
    return static_cast<int>(product / 32768u);
}
