/*
 * Flattens PALETTE into static bytes on the first call, so the pointer stays valid afterwards;
 * colour 2 starts at byte 6.
 */
#include "hosts/web/web_screen.h"

const unsigned char* web_palette() {
    static const auto triples = [] {
        struct Triples {
            unsigned char rgb[WEB_PALETTE_COLOURS * 3];
        } t{};
        for (int i = 0; i < WEB_PALETTE_COLOURS; ++i) {
            t.rgb[3 * i] = PALETTE[i].r;
            t.rgb[3 * i + 1] = PALETTE[i].g;
            t.rgb[3 * i + 2] = PALETTE[i].b;
        }
        return t;
    }();
    return triples.rgb;
}
