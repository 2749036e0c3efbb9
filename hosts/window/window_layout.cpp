/*
 * Fits the screen and the strip below it into the window as one rectangle, then cuts that
 * rectangle in two. Both places come from the same rectangle and strip height, so their edges meet
 * without a gap or overlap. The opening size is built on the same unscaled height, so a window of
 * exactly that size has no border.
 */
#include "hosts/window/window_layout.h"

#include <algorithm>

#include "hosts/pixels/pixels.h"

namespace {

// The monitor showed the 400 lines over the height a 4:3 picture of 640x480 would take.
constexpr int ASPECT_HEIGHT = 480;

int shown_height(bool aspect) {
    return aspect ? ASPECT_HEIGHT : PIXEL_HEIGHT;
}

} // namespace

namespace {

// The screen and the strip under it as one picture: its place in the window.
ScreenPlace both_place(int window_width, int window_height, bool aspect, int strip_dots) {
    int h = shown_height(aspect) + strip_dots * shown_height(aspect) / PIXEL_HEIGHT;
    // Whole-number division: 1280x1000 with a 48-dot strip and no aspect gives min(2, 1000 / 448)
    // = 2, a 1280x896 picture with 52 pixels above it.
    int scale = std::min(window_width / PIXEL_WIDTH, window_height / h);
    int width, height;
    if (scale >= 1) {
        width = PIXEL_WIDTH * scale;
        height = h * scale;
    } else if (window_width * h <= window_height * PIXEL_WIDTH) {
        // Width is the tighter limit here: 320x400 without strip or aspect becomes 320x200.
        width = std::max(1, window_width);
        height = std::max(1, window_width * h / PIXEL_WIDTH);
    } else {
        height = std::max(1, window_height);
        width = std::max(1, window_height * PIXEL_WIDTH / h);
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

int strip_height(const ScreenPlace& both, bool aspect, int strip_dots) {
    const int h = shown_height(aspect);
    const int strip = strip_dots * h / PIXEL_HEIGHT;
    return both.height * strip / (h + strip);
}

} // namespace

ScreenPlace screen_place(int window_width, int window_height, bool aspect, int strip_dots) {
    ScreenPlace both = both_place(window_width, window_height, aspect, strip_dots);
    both.height -= strip_height(both, aspect, strip_dots);
    return both;
}

ScreenPlace strip_place(int window_width, int window_height, bool aspect, int strip_dots) {
    ScreenPlace both = both_place(window_width, window_height, aspect, strip_dots);
    const int strip = strip_height(both, aspect, strip_dots);
    return {both.x, both.y + both.height - strip, both.width, strip};
}

void first_window_size(int desktop_width, int desktop_height, bool aspect, int& width, int& height,
                       int strip_dots) {
    // For a 1920x1080 desktop without strip or aspect, the height allows 972 / 400 = 2, so the
    // window opens at 1280x800.
    int h = shown_height(aspect) + strip_dots * shown_height(aspect) / PIXEL_HEIGHT;
    // Room is left for the window's frame and the desktop's panels.
    int scale = std::max(1, std::min(desktop_width / PIXEL_WIDTH, desktop_height * 9 / 10 / h));
    width = PIXEL_WIDTH * scale;
    height = h * scale;
}
