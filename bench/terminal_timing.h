// The terminal benchmark's timing, on a real pseudo-terminal: the time between ball moves, the
// title's wall time and a whole scripted round's real length against its virtual one, beside
// bare loops of the same waits; CPU while the ball runs and while the game waits for a key.
#pragma once

// `moves` ball moves timed, the round run `runs` times.
void terminal_timing(int moves, int runs);
