// The random default names: comic pseudonyms a player gets by pressing space on an empty
// name field.
#pragma once

#include "base/state.h"

// Shift-JIS, 4 to 16 bytes each, all different; `name_draw_marks` has one mark per entry.
extern const char* const random_name_pool[NAME_POOL_SIZE];
