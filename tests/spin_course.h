// Where a spin comes to rest, worked out from the spin's own rule, so that tests steer the
// ball by the clock and the moment of SPACE instead of by magic waits.
//
// The generator is seeded with the calendar second at the start key; a free move takes a
// 10 ms tick and a 12 ms wait; after SPACE is read on cell k with slowing step s the ball
// brakes for six moves, then slows, and rests 7 + ceil(574 / s) cells after k.
#pragma once

#include <cstdint>

namespace spin_course {

// The result of a spin whose space key is read on cell k with slowing step s.
constexpr int spin_result(int k, int s) {
    return (k + 7 + (574 + s - 1) / s) % 37;
}

// A space key that arrives this long after the start key is read at the end of the move on
// cell k.
constexpr int space_wait_for_cell(int k) {
    return 22 * (k + 1);
}

// The step a spin draws when seeded with `seed`: the machine's generator, written out anew.
constexpr int step_for_seed(unsigned seed) {
    std::uint32_t state = seed & 0xFFFFu;
    state = state * 22695477u + 1u;
    const auto r = static_cast<std::uint32_t>((state >> 16) & 0x7FFFu);
    return static_cast<int>(r * 37u / 32768u) + 20;
}

// How long SPACE must come after the start key, given at calendar second `seconds`, for the
// ball to rest on `want`.
constexpr int space_wait_for(int want, long seconds) {
    const int travel = 7 + (574 + step_for_seed(static_cast<unsigned>(seconds)) - 1) /
                               step_for_seed(static_cast<unsigned>(seconds));
    return space_wait_for_cell(((want - travel) % 37 + 37) % 37);
}

} // namespace spin_course
