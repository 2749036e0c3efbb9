#include "hosts/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/web/web_bridge.h"
#include "hosts/web/web_screen.h"
#include "platform/keyboard.h"
#include "platform/sjis.h"

namespace {

// Room for the longest text a key event brings (a composed phrase).
constexpr int KEY_TEXT_BYTES = 1024;
// A proof file is a few hundred bytes; nothing larger is offered.
constexpr std::uintmax_t OFFER_MAX_BYTES = 1 << 16;

} // namespace

WebHost::WebHost()
    : start_ms_(web_now_ms()), last_yield_ms_(start_ms_), image_(std::make_unique<PixelImage>()) {}

std::int64_t WebHost::now_ms() {
    return static_cast<std::int64_t>(std::floor(web_now_ms() - start_ms_));
}

std::time_t WebHost::calendar_now() {
    return std::time(nullptr);
}

void WebHost::beeper_changed(const BeeperEvent& event) {
    web_sound_event(sound_, event, web_now_ms());
    beeper().timeline.clear(); // played: a long game keeps no history
}

void WebHost::take_keys() {
    char text[KEY_TEXT_BYTES];
    bool shift = false;
    for (;;) {
        WebKeyKind kind = web_take_key(text, sizeof text, &shift);
        if (kind == WEB_KEY_NONE) return;
        LiveKey key;
        if (kind == WEB_KEY_NAMED) {
            key = web_key_for_code(text, shift);
        } else {
            // Typed and composed text in the PC's encoding: a character it lacks becomes 〓.
            key.bytes = utf8_to_sjis(text);
        }
        if (key.pc_key || !key.bytes.empty()) keys_.push_back(std::move(key));
    }
}

void WebHost::show() {
    const Console& screen = console();
    bool same = shown_any_ && screen.column == shown_column_ && screen.row == shown_row_ &&
                screen.cursor_visible == shown_cursor_ &&
                screen.function_line_visible == shown_function_line_ &&
                std::equal(&screen.cells[0][0], &screen.cells[0][0] + SCREEN_ROWS * SCREEN_COLUMNS,
                           &shown_[0][0]);
    if (same) return;
    std::copy(&screen.cells[0][0], &screen.cells[0][0] + SCREEN_ROWS * SCREEN_COLUMNS,
              &shown_[0][0]);
    shown_column_ = screen.column;
    shown_row_ = screen.row;
    shown_cursor_ = screen.cursor_visible;
    shown_function_line_ = screen.function_line_visible;
    shown_any_ = true;
    render_screen(screen, *image_);
    web_show_image(&image_->index[0][0], PIXEL_WIDTH, PIXEL_HEIGHT, web_palette(),
                   WEB_PALETTE_COLOURS);
}

// The game writes its proof files into its folder; each new or changed one is offered.
void WebHost::offer_files() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        std::string name = entry.path().filename().string();
        // A file being written is hidden under a temporary name until it is whole.
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(error)) continue;
        if (entry.file_size(error) > OFFER_MAX_BYTES) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto known = files_.find(name);
        if (known != files_.end() && known->second == bytes) continue;
        files_[name] = bytes;
        web_offer_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
}

// What every turn of a wait does: the keys in, the screen and the sound out.
void WebHost::tend() {
    take_keys();
    show();
    web_sound_pump(sound_);
    double now = web_now_ms();
    if (now - last_files_ms_ >= WEB_FILES_MS) {
        last_files_ms_ = now;
        offer_files();
    }
}

void WebHost::sleep_for(double ms) {
    web_sleep_ms(std::max(0.0, ms));
    last_yield_ms_ = web_now_ms();
}

void WebHost::yield_if_due() {
    if (web_now_ms() - last_yield_ms_ >= WEB_YIELD_MS) {
        show();
        sleep_for(0);
    }
}

// The deadline is on the grid (see platform/clock.h): a late return here is made up by the waits
// that follow; a tab in the background, which sleeps for seconds, is a stall the clock does not
// make up.
std::int64_t WebHost::wait_live_until(std::int64_t deadline_ms) {
    for (;;) {
        tend();
        double left = start_ms_ + static_cast<double>(deadline_ms) - web_now_ms();
        if (left <= 0) {
            yield_if_due();
            return now_ms();
        }
        sleep_for(std::min(left, WEB_SLICE_MS));
    }
}

void WebHost::wait_for_input() {
    for (;;) {
        tend();
        if (!keys_.empty()) return;
        sleep_for(WEB_SLICE_MS);
    }
}

// A game that only looks at the keys between its moves still gives the browser its turns.
void WebHost::read_input() {
    take_keys();
    yield_if_due();
}

void WebHost::finish() {
    show();
    web_sound_pump(sound_);
    offer_files();
}
