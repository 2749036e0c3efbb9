// What the fuzz targets hold every output to, the same way in each.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sjis_literal.h"

// A broken invariant ends the run where the fuzzer sees it, with what broke.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Nothing a terminal would take as a control: C0, DEL, C1 or bytes of no UTF-8 character.
inline bool fit_for_a_terminal(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_decode_one(text, at);
        if (!c.valid || c.ch < 0x20 || c.ch == 0x7F || (c.ch >= 0x80 && c.ch < 0xA0)) return false;
        at += c.length;
    }
    return true;
}
