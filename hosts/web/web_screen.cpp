#include "hosts/web/web_screen.h"

// A stand-in until the shared pixel renderer is in: a blank screen.
void web_render_screen(const Console&, std::vector<unsigned char>& pixels) {
    pixels.assign(WEB_SCREEN_WIDTH * WEB_SCREEN_HEIGHT, 0);
}

const unsigned char* web_palette() {
    static constexpr unsigned char PALETTE[WEB_PALETTE_COLOURS * 3] = {
        0, 0,   0, 0, 0,   255, 255, 0,   0, 255, 0,   255,
        0, 255, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255};
    return PALETTE;
}
