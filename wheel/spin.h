// The spin: the start prompt, the ball running, braking, slowing and coming to rest.
#pragma once

// Returns the result cell 0..36.
int spin();
// The number read out on row 2, which stays empty; the cursor is put back.
void announce_number(int cell);
