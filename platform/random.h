// The game's random stream: the PC library's 32-bit linear congruential generator.
#pragma once

#include <cstdint>

// Restarts the sequence from a 16-bit seed.
void seed_random(unsigned seed);
// The next value, 0..32767.
int next_random();
// A whole number below n: next_random() * n / 32768 with a 32-bit product, rounded down.
int random_below(int n);

struct RandomState {
    // Before any seeding the state is 1, so the title's ticks sound the same at every start.
    std::uint32_t state = 1;
};
RandomState& random_state();
