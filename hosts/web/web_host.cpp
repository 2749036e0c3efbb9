#include "hosts/web/web_host.h"

#include <algorithm>
#include <cmath>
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

void WebHost::beeper_changed(const BeeperEvent& event) {
    web_sound_event(sound_, event, web_now_ms());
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

// Only what changed goes to the page: each band of changed rows as one rectangle, from the
// first changed cell to the last (a cell more either side, for a full-width character whose
// other half changed), and nothing at all while nothing changes.
void WebHost::show() {
    const Console& screen = console();
    int band_first = -1, left = SCREEN_COLUMNS, right = -1;
    bool changed = false;
    auto send_band = [&](int last_row) {
        int x = std::max(0, left - 1) * CELL_WIDTH;
        int columns = (std::min(SCREEN_COLUMNS - 1, right + 1) + 1) * CELL_WIDTH - x;
        int y = band_first * CELL_HEIGHT;
        web_show_rect(&image_->index[y][0], PIXEL_WIDTH, PIXEL_HEIGHT, x, y, columns,
                      (last_row - band_first + 1) * CELL_HEIGHT, web_palette(),
                      WEB_PALETTE_COLOURS);
        band_first = -1;
        left = SCREEN_COLUMNS;
        right = -1;
    };
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        const Cell* now = screen.cells[row];
        const Cell* was = shown_[row];
        int first = 0, last = SCREEN_COLUMNS - 1;
        if (shown_any_) {
            while (first < SCREEN_COLUMNS && now[first] == was[first]) ++first;
            if (first == SCREEN_COLUMNS) {
                if (band_first >= 0) send_band(row - 1);
                continue;
            }
            while (now[last] == was[last]) --last;
        }
        std::copy(now, now + SCREEN_COLUMNS, shown_[row]);
        changed = true;
        render_row(screen, row + 1, *image_);
        if (band_first < 0) band_first = row;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (band_first >= 0) send_band(SCREEN_ROWS - 1);
    shown_any_ = true;
    if (changed) text_behind_ = true;
    show_text(false);
}

// The text copy follows the screen a changed row at a time: while the game runs, no more often
// than WEB_TEXT_MS; `at_once` when it waits for the player.
void WebHost::show_text(bool at_once) {
    if (!text_behind_) return;
    double now = web_now_ms();
    if (!at_once && now - text_shown_ms_ < WEB_TEXT_MS) return;
    text_behind_ = false;
    text_shown_ms_ = now;
    web_text_update(text_, console(),
                    [](int row, const std::string& text) { web_show_row(row, text.c_str()); });
}

// The game writes its proof files into its folder; each new or changed one is offered.
void WebHost::offer_files() {
    if (!offers_files_) return;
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
        // A little past the deadline rather than a turn too early: the grid makes up the
        // lateness, while a wake a hair early would take one more turn of the browser.
        sleep_for(std::min(left + WEB_PAST_DEADLINE_MS, WEB_SLICE_MS));
    }
}

// Waiting for a key with the beeper quiet, the game sleeps until the key comes or the page
// wakes it for another reason (a file put into the game's folder): a prompt costs the browser
// next to nothing.
void WebHost::wait_for_input() {
    web_keys_polled(false);
    for (;;) {
        tend();
        show_text(true);
        if (!keys_.empty()) return;
        if (web_sound_quiet(sound_)) {
            offer_files(); // what the game wrote before it asked
            sleep_for(WEB_IDLE_MS);
            last_files_ms_ = -WEB_FILES_MS; // woken: the folder is looked at again
        } else {
            sleep_for(WEB_SLICE_MS);
        }
    }
}

// A game that only looks at the keys between its moves still gives the browser its turns. A
// look not followed by a wait for a key is the running ball's.
void WebHost::read_input() {
    web_keys_polled(true);
    take_keys();
    yield_if_due();
}

void WebHost::finish() {
    show();
    show_text(true);
    web_sound_pump(sound_);
    offer_files();
}
