// The keys and payouts on the right of the ring, the goal ladder on the left.
#pragma once

void draw_legend();
