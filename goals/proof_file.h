// Putting a proof file on disk so that a failure is known and an earlier proof survives it.
#pragma once

#include <string_view>

// Makes `name` in the current folder hold exactly `text` in text mode (every line feed stored
// as CR LF), whole or not at all. False when it could not be written; then an earlier file of
// that name is as it was.
bool write_proof_file(const char* name, std::string_view text);
