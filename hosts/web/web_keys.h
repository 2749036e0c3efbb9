// Today's keys, as a browser names them (KeyboardEvent.code), turned into the PC's keys through
// the table every host reads (hosts/keys/today_keys.h).
#pragma once

#include <string>
#include <string_view>

#include "hosts/live/live_key.h"

LiveKey web_key_for_code(std::string_view code, bool shift);
