// The PC's disk: files in the current folder, each written whole or not at all.
#pragma once

#include <string_view>

// Makes `name` in the current folder hold exactly `bytes`: written to a fresh temporary file
// beside it, flushed to the disk, then renamed over the old one. False when any step failed;
// then no temporary file is left and an earlier file of that name is as it was. The host is
// told while the temporary file exists (`Host::file_write_begins`, `file_write_ends`).
bool write_file_whole(const char* name, std::string_view bytes);
