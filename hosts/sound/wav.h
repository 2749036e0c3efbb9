// The beeper's sound as a file: a timeline rendered to a 16-bit mono PCM WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/beeper.h"

// Writes the sound of `timeline` from time 0 to `end_ms`, rendered exactly as the sound
// device plays it (without its fade in and out). Creates or replaces `path`, whole or not at
// all (platform/disk.h). False when it cannot, with the reason in `why` if given; what was at
// the path is then as it was.
bool write_wav_file(const char* path, const std::vector<BeeperEvent>& timeline, std::int64_t end_ms,
                    int sample_rate = 48000, std::string* why = nullptr);
