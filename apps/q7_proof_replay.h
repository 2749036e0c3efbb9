// q7-proof --replay RECORDING PROOF...: plays the recording headless and says, for each proof
// file, whether the recording writes exactly that file.
#pragma once

// argv[0] is the program, argv[1] "--replay". Exit status 0 when every proof is reached, 1 when
// one is not, 2 when the recording cannot be played.
int replay_proofs(int argc, char** argv);
