// Today's keys on the PC's keyboard: the terminal's escape sequences and the window's key
// events reach the game as the same PC keys, from the one table.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/keys/today_keys.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/web/web_keys.h"
#include "hosts/window/window_keys.h"
#include "platform/keyboard.h"

namespace {

std::vector<LiveKey> from_terminal(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    for (char c : bytes) decode_key_byte(decoder, static_cast<unsigned char>(c), 0, keys);
    decode_key_timeout(decoder, 1000, keys);
    // No key here is the terminal host's own: each one leaves it as the other hosts' would.
    std::vector<LiveKey> shared;
    for (const TerminalKey& key : keys) {
        EXPECT_EQ(key.own, TerminalKey::NOT_OWN) << bytes;
        shared.push_back(key);
    }
    return shared;
}

std::vector<LiveKey> from_window(SDL_Keycode sym, Uint16 mod) {
    SDL_Keysym key{};
    key.sym = sym;
    key.mod = mod;
    std::vector<LiveKey> keys;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_NONE);
    return keys;
}

TEST(TodayKeys, TheTerminalTheWindowAndThePageGiveTheSamePcKeys) {
    struct Case {
        const char* name;
        const char* sequence; // what xterm sends
        SDL_Keycode sym;
        Uint16 mod;
        int pc_key;
        const char* bytes;
        const char* code; // the browser's name of the key (KeyboardEvent.code)
    };
    const Case cases[] = {
        {"End", "\x1b[F", SDLK_END, 0, PC_KEY_HELP, "", "End"},
        {"Page Down", "\x1b[6~", SDLK_PAGEDOWN, 0, PC_KEY_ROLL_UP, "", "PageDown"},
        {"Page Up", "\x1b[5~", SDLK_PAGEUP, 0, PC_KEY_ROLL_DOWN, "", "PageUp"},
        {"Insert", "\x1b[2~", SDLK_INSERT, 0, PC_KEY_INS, "", "Insert"},
        {"Delete", "\x1b[3~", SDLK_DELETE, 0, PC_KEY_DEL, "", "Delete"},
        {"Up", "\x1b[A", SDLK_UP, 0, PC_KEY_UP, "", "ArrowUp"},
        {"Down", "\x1b[B", SDLK_DOWN, 0, PC_KEY_DOWN, "", "ArrowDown"},
        {"Right", "\x1b[C", SDLK_RIGHT, 0, PC_KEY_RIGHT, "", "ArrowRight"},
        {"Left", "\x1b[D", SDLK_LEFT, 0, PC_KEY_LEFT, "", "ArrowLeft"},
        {"Home", "\x1b[H", SDLK_HOME, 0, PC_KEY_HOME_CLR, "", "Home"},
        {"Shift+Home", "\x1b[1;2H", SDLK_HOME, KMOD_LSHIFT, PC_KEY_SHIFT_HOME_CLR, "", "Home"},
        {"F1", "\x1bOP", SDLK_F1, 0, PC_KEY_F1, "", "F1"},
        {"F5", "\x1b[15~", SDLK_F5, 0, PC_KEY_F1 + 4, "", "F5"},
        {"F10", "\x1b[21~", SDLK_F10, 0, PC_KEY_F1 + 9, "", "F10"},
        {"Shift+F1", "\x1b[1;2P", SDLK_F1, KMOD_RSHIFT, PC_KEY_SHIFT_F1, "", "F1"},
        {"Shift+F10", "\x1b[21;2~", SDLK_F10, KMOD_LSHIFT, PC_KEY_SHIFT_F1 + 9, "", "F10"},
        {"Backspace", "\x7f", SDLK_BACKSPACE, 0, 0, "\x08", "Backspace"},
        {"Enter", "\r", SDLK_RETURN, 0, 0, "\r", "Enter"},
        {"keypad Enter", "\x1bOM", SDLK_KP_ENTER, 0, 0, "\r", "NumpadEnter"},
        {"Esc", "\x1b", SDLK_ESCAPE, 0, 0, "\x1b", "Escape"},
        {"Tab", "\t", SDLK_TAB, 0, 0, "\t", "Tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LiveKey> terminal = from_terminal(c.sequence);
        std::vector<LiveKey> window = from_window(c.sym, c.mod);
        ASSERT_EQ(terminal.size(), 1u);
        ASSERT_EQ(window.size(), 1u);
        EXPECT_EQ(terminal[0].pc_key, c.pc_key);
        EXPECT_EQ(terminal[0].bytes, c.bytes);
        EXPECT_EQ(window[0].pc_key, c.pc_key);
        EXPECT_EQ(window[0].bytes, c.bytes);
        const LiveKey page = web_key_for_code(c.code, c.mod & KMOD_SHIFT);
        EXPECT_EQ(page.pc_key, c.pc_key);
        EXPECT_EQ(page.bytes, c.bytes);
    }
}

TEST(TodayKeys, TheWindowKeepsItsOwnKeysAndTypesText) {
    std::vector<LiveKey> keys;
    SDL_Keysym key{};
    // F11 and Alt+Enter change the window, Ctrl-L paints it again, F12 shows the key to the
    // screen: none reaches the game.
    key.sym = SDLK_F11;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_FULL_SCREEN);
    key.sym = SDLK_RETURN;
    key.mod = KMOD_LALT;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_FULL_SCREEN);
    key.sym = SDLK_l;
    key.mod = KMOD_LCTRL;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_REDRAW);
    // Ctrl-R, Ctrl-P, Ctrl-T and Ctrl-V are the speech's, as in the terminal.
    for (SDL_Keycode letter : {SDLK_r, SDLK_p, SDLK_t, SDLK_v}) {
        key.sym = letter;
        EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_NONE);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].ask, speech_ask_for_letter(static_cast<char>(letter)));
        EXPECT_NE(keys[0].ask, SpeechAsk::none);
        EXPECT_TRUE(keys[0].bytes.empty());
        keys.clear();
    }
    key.sym = SDLK_F12;
    key.mod = 0;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_SCREEN_KEY);
    // A letter is typed text, not a key event: it comes once, as text.
    key.sym = SDLK_a;
    key.mod = 0;
    EXPECT_EQ(window_key_down(key, 0, keys), WINDOW_ACTION_NONE);
    EXPECT_TRUE(keys.empty());

    // Text, the input method's composed Japanese among it, in Shift-JIS a character a key;
    // what Shift-JIS lacks is 〓.
    window_text("7たﾛ\xf0\x9f\x98\x80.", 5, keys);
    std::vector<std::string> bytes;
    for (const LiveKey& k : keys) {
        EXPECT_EQ(k.pc_key, 0);
        EXPECT_EQ(k.time_ms, 5);
        bytes.push_back(k.bytes);
    }
    EXPECT_EQ(bytes, (std::vector<std::string>{"7", "\x82\xbd", "\xdb", "\x81\xac", "."}));
}

} // namespace
