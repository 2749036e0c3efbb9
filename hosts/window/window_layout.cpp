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

ScreenPlace screen_place(int window_width, int window_height, bool aspect) {
    int h = shown_height(aspect);
    int scale = std::min(window_width / PIXEL_WIDTH, window_height / h);
    int width, height;
    if (scale >= 1) {
        width = PIXEL_WIDTH * scale;
        height = h * scale;
    } else if (window_width * h <= window_height * PIXEL_WIDTH) {
        width = std::max(1, window_width);
        height = std::max(1, window_width * h / PIXEL_WIDTH);
    } else {
        height = std::max(1, window_height);
        width = std::max(1, window_height * PIXEL_WIDTH / h);
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

void first_window_size(int desktop_width, int desktop_height, bool aspect, int& width,
                       int& height) {
    int h = shown_height(aspect);
    // Room is left for the window's frame and the desktop's panels.
    int scale = std::max(1, std::min(desktop_width / PIXEL_WIDTH, desktop_height * 9 / 10 / h));
    width = PIXEL_WIDTH * scale;
    height = h * scale;
}
