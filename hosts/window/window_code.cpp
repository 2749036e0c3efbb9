// A party's QR code in the window's margin, beside the PC's screen.
#include <SDL.h>

#include <algorithm>

#include "hosts/window/window_host.h"

void WindowHost::show_code(std::vector<bool> dark, int width) {
    code_dark_ = std::move(dark);
    code_width_ = width;
    repaint_ = true;
}

// In the wider of the margins beside or below the screen, at its far corner, two window pixels
// a module at least (a phone's camera reads no less), dark on white.
void WindowHost::draw_code(const ScreenPlace& place, int width, int height) {
    if (code_width_ <= 0) return;
    const int side_margin = width - (place.x + place.width);
    const int bottom_margin = height - (place.y + place.height);
    const int room = std::max(std::min(side_margin, height), std::min(bottom_margin, width));
    const int module = room / code_width_;
    if (module < 2) return;
    const int size = module * code_width_;
    const int x0 = width - size, y0 = height - size;
    SDL_SetRenderDrawColor(renderer_, 0xFF, 0xFF, 0xFF, 0xFF);
    SDL_Rect light{x0, y0, size, size};
    SDL_RenderFillRect(renderer_, &light);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
    for (int y = 0; y < code_width_; ++y)
        for (int x = 0; x < code_width_; ++x)
            if (code_dark_[static_cast<std::size_t>(y * code_width_ + x)]) {
                SDL_Rect dot{x0 + x * module, y0 + y * module, module, module};
                SDL_RenderFillRect(renderer_, &dot);
            }
}
