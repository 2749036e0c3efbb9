/*
 * Passes key bytes from the host, or from a key's stored definition, to the reader through one
 * queue. read_key waits and poll_key does not; both take from the front and note the logical time.
 * Definitions sit in a table by key number from 1, and keyboard_press_pc_key queues what its entry
 * sends.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/speech.h"

Keyboard the_keyboard;

namespace {

int definition_limit(int key_number) {
    return key_number <= 20 ? 16 : 6;
}

int take_key() {
    // The queue must not be empty here; both callers check first.
    int code = the_keyboard.queue.front();
    the_keyboard.queue.pop_front();
    the_keyboard.last_taken_ms = logical_now_ms();
    return code;
}
} // namespace

int read_key() {
    if (speech_hearing) speech_cut(true);
    if (the_keyboard.queue.empty()) {
        while (the_keyboard.queue.empty()) host().wait_for_key();
        // The game stood still until the key came.
        clock_reanchor(host().now_ms());
    }
    return take_key();
}

int poll_key() {
    if (the_keyboard.queue.empty()) host().poll_keys();
    if (the_keyboard.queue.empty()) return -1;
    return take_key();
}

void get_key_definition(int key_number, char* buffer) {
    if (key_number < 1 || key_number > KEY_NUMBER_COUNT) {
        buffer[0] = 0;
        return;
    }
    // Copies the whole slot, so `buffer` must hold KEY_DEFINITION_BYTES.
    std::memcpy(buffer, the_keyboard.definitions[key_number], KEY_DEFINITION_BYTES);
}

void set_key_definition(int key_number, const char* definition) {
    if (key_number < 1 || key_number > KEY_NUMBER_COUNT) return;
    char* slot = the_keyboard.definitions[key_number];
    // Zeroing first removes the tail of a longer old definition.
    std::memset(slot, 0, KEY_DEFINITION_BYTES);
    std::size_t length = std::strlen(definition);
    auto limit = static_cast<std::size_t>(definition_limit(key_number));
    // Longer definitions are cut: 20 bytes keep 16 for key 20 and 6 for key 21.
    std::memcpy(slot, definition, length < limit ? length : limit);
}

std::string_view keyboard_key_sends(int key_number) {
    if (key_number < 1 || key_number > KEY_NUMBER_COUNT) return {};
    std::string_view definition(the_keyboard.definitions[key_number]);
    // A function key's label is shown on the function-key line, not sent.
    if (!definition.empty() && static_cast<unsigned char>(definition[0]) == KEY_LABEL_MARK)
        definition.remove_prefix(
            std::min(definition.size(), static_cast<std::size_t>(1 + KEY_LABEL_BYTES)));
    return definition;
}

void keyboard_press_pc_key(int key_number) {
    keyboard_type(keyboard_key_sends(key_number));
}

void keyboard_type(std::string_view bytes) {
    // The cast gives 0 to 255, apart from poll_key's -1.
    for (char byte : bytes) the_keyboard.queue.push_back(static_cast<unsigned char>(byte));
}
