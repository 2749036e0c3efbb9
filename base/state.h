// The one record of a game: players, money, marks and the flags the result screens follow.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>

constexpr double START_MONEY = 1000;
constexpr double BASE_STAKE = 100;
constexpr int MAX_PLAYERS = 8;
constexpr int NAME_MAX_BYTES = 16;
constexpr int STAKE_MAX_DIGITS = 14;
constexpr int NAME_POOL_SIZE = 102;

// How the last round's bet came out (base/payout.h pays by it).
enum class Outcome : std::int16_t {
    lose = 0,
    two_off = 1,
    one_off = 2,
    exact = 3,
    black_hole = 9,
};

struct Player {
    char name[NAME_MAX_BYTES + 1]; // Shift-JIS, zero-terminated
    double money;
    double stake;
    std::int16_t bet_number;
    std::int16_t goal_tier;
};

// The player of a one-player game. The name is the first argument, whole and not cut.
struct SoloPlayer {
    double money;
    double stake;
    std::int16_t bet_number;
    std::int16_t goal_tier;
    std::string name; // empty for an anonymous player
};

struct GameState {
    std::int16_t player_count;
    std::int16_t current_player;
    Player players[MAX_PLAYERS]; // P1..P8 are players[0]..players[7]
    std::int16_t broke_seen;
    std::int16_t broke_notice;
    std::uint8_t cell_marks[37];
    std::uint8_t name_draw_marks[NAME_POOL_SIZE];
    SoloPlayer solo;
    std::int16_t names_known;
    Outcome outcome;
    // The player the game is waiting on (a name, a bet, the ball, the next round); 0 before
    // the first of them. Read by game/turn.h, never by the game's own rules.
    std::int16_t asked_player;
};

// The game's record, created zeroed at start and never reset while the program runs.
extern GameState game;

// How far bet number n lies from result r on the ring of 1..36, where 36 and 1 are neighbours
// and cell 0 is left out of the count.
constexpr int ring_distance(int n, int r) {
    int d = n > r ? n - r : r - n;
    return d > 18 ? 36 - d : d;
}

// The player numbered 1..8.
inline Player& player(int number) {
    assert(number >= 1 && number <= MAX_PLAYERS);
    return game.players[number - 1];
}
