#include "hosts/window/window_strip.h"

#include <algorithm>
#include <memory>

#include "hosts/catalogue/screen_key.h"
#include "platform/console.h"

void render_strip(const std::vector<std::string>& lines, PixelImage& image) {
    // A console of its own, never the PC's: the strip's text is drawn as cells are.
    auto strip = std::make_unique<Console>();
    const int shown = static_cast<int>(std::min<std::size_t>(lines.size(), STRIP_ROWS));
    for (int k = 0; k < shown; ++k)
        put_text(*strip, 1, STRIP_ROWS - shown + k + 1, lines[static_cast<std::size_t>(k)],
                 COLOUR_WHITE);
    for (int row = 1; row <= STRIP_ROWS; ++row) render_row(*strip, row, image);
}
