// What a bet comes to: by how far its number lies from the result on the ring.
#pragma once

#include <algorithm>

#include "base/state.h"

struct Payout {
    Outcome outcome;
    int factor; // the stake is paid this many times over; 0: the stake is lost
};

// By ring distance: the number itself, one cell off, two cells off; farther is a lost bet.
constexpr Payout PAYOUTS[] = {
    {Outcome::exact, 10},
    {Outcome::one_off, 5},
    {Outcome::two_off, 2},
    {Outcome::lose, 0},
};
constexpr int PAYING_DISTANCES = 3;

// The payout of a bet `distance` cells from the result (`ring_distance`).
constexpr Payout payout_at(int distance) {
    return PAYOUTS[std::clamp(distance, 0, PAYING_DISTANCES)];
}

// The factor an outcome was paid at; 0 for a lost bet and for the black hole.
constexpr int payout_factor(Outcome outcome) {
    for (const Payout& payout : PAYOUTS)
        if (payout.outcome == outcome) return payout.factor;
    return 0;
}
