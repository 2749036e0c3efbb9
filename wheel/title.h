// The title: a ball spiralling into the middle of the screen, then the two title lines.
#pragma once

#include <cstdint>

void title_animation();
// One step of the spiral at the cursor.
void ball_step();

// The spiral's step counter. It only grows while the program runs (the title plays once, so
// its ticks fall on steps 10, 20, ... 520); a test that plays the title again starts it anew
// with `title_state() = TitleState{}`.
struct TitleState {
    std::int16_t step = 0;
};
TitleState& title_state();
