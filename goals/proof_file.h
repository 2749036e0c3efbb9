// Putting a proof file on disk so that a failure is known and an earlier proof survives it.
#pragma once

#include <string_view>

// Makes `name` in the current folder hold exactly `bytes`: written to a fresh temporary file
// beside it, flushed to the disk, then renamed over the old one. False when any step failed;
// then no temporary file is left and an earlier file of that name is as it was.
bool write_proof_file(const char* name, std::string_view bytes);
