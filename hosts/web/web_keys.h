// Today's keys, as a browser names them (KeyboardEvent.code), turned into the PC's keys through
// the table every host reads (hosts/keys/today_keys.h).
#pragma once

#include <string>
#include <string_view>

struct WebKey {
    int pc_key = 0;    // 1..31: a programmable key of the PC
    std::string bytes; // otherwise what the key sends; both empty: a key the PC does not have
};

WebKey web_key_for_code(std::string_view code, bool shift);
