// The title: a ball spiralling into the middle of the screen, then the two title lines.
#pragma once

void title_animation();
// One step of the spiral at the cursor.
void ball_step();
