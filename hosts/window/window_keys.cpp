/*
 * Turns SDL key and text events into LiveKey entries appended to the caller's list. A key press is
 * tried first as one of the window's own actions, then as a Ctrl+letter speech request, and last
 * through the shared key table, once its SDL code has been mapped to a TodayKey. Typed characters
 * take the other path, from text events, and are split and converted one at a time. No state is
 * kept between calls.
 */
#include "hosts/window/window_keys.h"

#include "hosts/keys/today_keys.h"
#include "platform/sjis.h"
#include "platform/sjis_literal.h"

namespace {

TodayKey today_key(SDL_Keycode sym) {
    // The cast needs TODAY_F1 to TODAY_F10 to be consecutive, as SDL's codes are: F5 gives
    // TODAY_F1 + 4.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<TodayKey>(TODAY_F1 + (sym - SDLK_F1));
    switch (sym) {
    case SDLK_UP: return TODAY_UP;
    case SDLK_DOWN: return TODAY_DOWN;
    case SDLK_LEFT: return TODAY_LEFT;
    case SDLK_RIGHT: return TODAY_RIGHT;
    case SDLK_HOME: return TODAY_HOME;
    case SDLK_END: return TODAY_END;
    case SDLK_INSERT: return TODAY_INSERT;
    case SDLK_DELETE: return TODAY_DELETE;
    case SDLK_PAGEUP: return TODAY_PAGE_UP;
    case SDLK_PAGEDOWN: return TODAY_PAGE_DOWN;
    case SDLK_BACKSPACE: return TODAY_BACKSPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return TODAY_ENTER;
    case SDLK_ESCAPE: return TODAY_ESCAPE;
    case SDLK_TAB: return TODAY_TAB;
    default: return TODAY_NONE;
    }
}

} // namespace

WindowAction window_key_down(const SDL_Keysym& key, std::int64_t time_ms,
                             std::vector<LiveKey>& keys) {
    bool alt = key.mod & KMOD_ALT;
    bool ctrl = key.mod & KMOD_CTRL;
    bool shift = key.mod & KMOD_SHIFT;
    if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)))
        return WINDOW_ACTION_FULL_SCREEN;
    if (ctrl && key.sym == SDLK_l) return WINDOW_ACTION_REDRAW;
    if (key.sym == SDLK_F12) return WINDOW_ACTION_SCREEN_KEY;
    // Ctrl-L has already returned as a redraw, so it never becomes a speech request. A letter that
    // asks for nothing goes on to the table.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        LiveKey ask;
        ask.ask = speech_ask_for_letter(static_cast<char>(key.sym));
        ask.time_ms = time_ms;
        if (ask.ask != SpeechAsk::none) {
            keys.push_back(ask);
            return WINDOW_ACTION_NONE;
        }
    }
    PcKeyPress press = pc_key_for(today_key(key.sym), shift);
    if (press.pc_key == 0 && press.bytes.empty()) return WINDOW_ACTION_NONE;
    LiveKey out;
    out.pc_key = press.pc_key;
    out.bytes = std::string(press.bytes);
    out.time_ms = time_ms;
    keys.push_back(std::move(out));
    return WINDOW_ACTION_NONE;
}

void window_text(const char* utf8, std::int64_t time_ms, std::vector<LiveKey>& keys) {
    std::string text(utf8);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = utf8_lead_length(static_cast<unsigned char>(text[at]));
        // A length of 0, or one running past the end of the text, becomes a single byte, so the
        // loop always advances.
        if (length == 0 || at + length > text.size()) length = 1;
        std::string character = text.substr(at, length);
        at += length;
        auto lead = static_cast<unsigned char>(character[0]);
        if (lead < 0x20 || lead == 0x7F) continue; // control keys come as key events
        LiveKey key;
        key.bytes = lead < 0x80 ? character : utf8_to_sjis(character);
        key.time_ms = time_ms;
        keys.push_back(std::move(key));
    }
}
