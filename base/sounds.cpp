// Every tune is a list of steps: set the beeper to a pitch, then wait. There is no silence
// between steps, and every tune closes with end_sound.
#include "base/sounds.h"

#include "platform/beeper.h"
#include "platform/clock.h"

namespace {

struct Note {
    int hz;
    int ms;
};

template <int N>
void play(const Note (&notes)[N], int times = 1) {
    for (int round = 0; round < times; ++round)
        for (const Note& note : notes) {
            tone(note.hz);
            pause_ms(note.ms);
        }
}

// Every value from `from` to `to` in steps of `step`, both ends included.
void sweep(int from, int to, int step, int ms) {
    if (from <= to)
        for (int hz = from; hz <= to; hz += step) {
            tone(hz);
            pause_ms(ms);
        }
    else
        for (int hz = from; hz >= to; hz -= step) {
            tone(hz);
            pause_ms(ms);
        }
}

constexpr Note ERROR_NOTES[] = {{750, 2}, {1000, 2}};
constexpr Note REWARD_1_NOTES[] = {{1750, 200}, {1400, 300}};
constexpr Note REWARD_2_NOTES[] = {{1750, 200}, {1400, 200}, {1750, 200}, {1400, 300}};
constexpr Note REWARD_3_NOTES[] = {{1750, 200}, {1400, 200}, {1750, 200},
                                   {1400, 200}, {1750, 200}, {1400, 300}};
constexpr Note GOODBYE_NOTES[] = {{415, 100}, {440, 100}, {830, 100}, {880, 100}};
constexpr Note JINGLE_NOTES[] = {{2400, 100}, {2266, 100}, {2140, 100}, {2018, 100}, {1906, 100},
                                 {1800, 100}, {1200, 100}, {1500, 100}, {2400, 100}};
constexpr Note ACCEPT_NOTES[] = {{2600, 100}, {2800, 100}};
constexpr Note READY_NOTES[] = {{1100, 100}, {1650, 100}, {2200, 100}};
constexpr Note PASS_NOTES[] = {{2200, 8}, {2250, 8}};
// The first note is 849 Hz, not 850.
constexpr Note USAGE_NOTES[] = {{849, 150}, {900, 150}, {1125, 150}, {1350, 150}, {1800, 250}};
constexpr Note CALL_PARENT_NOTES[] = {{1890, 150}, {1260, 250}};
constexpr Note PANIC_NOTES[] = {{880, 25}, {1550, 25}, {1760, 25}};
constexpr Note GAME_OVER_NOTES[] = {{280, 5}, {1100, 5}};

} // namespace

// A 2000 Hz step closed at once, so that no 2000 Hz note is heard: the beeper is left off
// with its frequency at 2000 Hz.
void end_sound() {
    tone(2000);
    silence();
}

void sound_error() {
    play(ERROR_NOTES, 70);
    end_sound();
}

void sound_reward_1() {
    play(REWARD_1_NOTES);
    end_sound();
}

void sound_reward_2() {
    play(REWARD_2_NOTES);
    end_sound();
}

void sound_reward_3() {
    play(REWARD_3_NOTES);
    end_sound();
}

void sound_black_hole() {
    for (int wave = 0; wave < 5; ++wave) {
        if (wave % 2 == 0)
            sweep(500, 1500, 8, 2);
        else
            sweep(1500, 500, 8, 2);
    }
    sweep(1500, 200, 2, 2);
    end_sound();
}

void sound_miss() {
    sweep(300, 100, 5, 20);
    end_sound();
}

void sound_goodbye() {
    play(GOODBYE_NOTES);
    end_sound();
}

void sound_jingle() {
    play(JINGLE_NOTES);
    end_sound();
}

void sound_accept() {
    play(ACCEPT_NOTES);
    end_sound();
}

void sound_ready() {
    play(READY_NOTES);
    end_sound();
}

void sound_refuse() {
    sweep(200, 250, 5, 20);
    end_sound();
}

void sound_pass() {
    play(PASS_NOTES, 15);
    end_sound();
}

void sound_ask_quit() {
    sweep(500, 1500, 2, 2);
    end_sound();
}

void sound_usage() {
    play(USAGE_NOTES);
    end_sound();
}

void sound_call_parent() {
    play(CALL_PARENT_NOTES);
    end_sound();
}

void sound_panic() {
    play(PANIC_NOTES, 5);
    end_sound();
}

// The only tune with a rest after it.
void sound_game_over() {
    play(GAME_OVER_NOTES, 50);
    end_sound();
    pause_ms(200);
}
