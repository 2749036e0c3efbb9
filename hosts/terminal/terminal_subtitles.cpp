// Subtitles in the terminal: the rows below the PC's 25, where the terminal is taller, hold the
// newest utterances in another form (hosts/catalogue/subtitles.h). They are drawn after the
// frame, between a save and a restore of the cursor and its colours, so the frame's own bytes,
// and what the terminal shows of the PC's screen, are those of a game without them. F12 shows
// the key to the screen (hosts/catalogue/screen_key.h) in the screen's place.
#include <algorithm>
#include <string>

#include "hosts/catalogue/screen_key.h"
#include "hosts/terminal/terminal_host.h"

namespace {

// The most rows the subtitles take: more would only repeat what was said long before.
constexpr int SUBTITLE_ROWS_MAX = 6;

// A subtitle holds what the stream printed, never a control; a byte that could steer the
// terminal (C0, DEL, a C1 control in UTF-8) is shown as a question mark all the same.
std::string harmless(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) {
            out += '?';
            i += c1 ? 1 : 0;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// The key stands in the screen's place while it is asked for, read afresh from the screen at
// every frame, so it follows the game going on underneath; the frame diffs against it as
// against the screen, and back.
const Console& TerminalHost::model_shown() {
    if (!key_shown_) return console();
    if (!key_page_) key_page_ = std::make_unique<Console>();
    key_page(console(), subtitles_->form(), *key_page_);
    news_.clear(); // the announcements stand on the screen, which is not shown
    return *key_page_;
}

void TerminalHost::draw_subtitles(bool fresh) {
    const int rows = std::min(rows_ - SCREEN_ROWS, SUBTITLE_ROWS_MAX);
    if (rows <= 0) {
        subtitles_no_room_ |= subtitles_->any();
        return;
    }
    if (!fresh && subtitles_drawn_ == subtitles_->version()) return;
    subtitles_drawn_ = subtitles_->version();
    const std::vector<std::string> lines = subtitles_->lines(std::min(columns_, 200), rows);
    // Light grey on black, as the screen's own black margin is drawn.
    std::string out = "\x1b"
                      "7\x1b[0;37;40m";
    for (int k = 0; k < rows; ++k) {
        out += "\x1b[" + std::to_string(SCREEN_ROWS + 1 + k) + ";1H";
        const int line = k - (rows - static_cast<int>(lines.size()));
        if (line >= 0) out += harmless(lines[static_cast<std::size_t>(line)]);
        out += "\x1b[K";
    }
    out += "\x1b"
           "8";
    if (!write_text(out)) redraw_ = true;
}
