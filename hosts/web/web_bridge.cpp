/*
 * Carries the game's calls to the page's JavaScript and brings the answers back. Each C++ function
 * forwards to one JavaScript body, which calls a method of Module.page or, for the clock, the
 * browser itself. Numbers cross as they are, while text and arrays cross as addresses in the
 * module's memory that the JavaScript side decodes or views. Answers of more than one value come
 * back partly through pointers that the JavaScript writes to.
 */
#include "hosts/web/web_bridge.h"

#include <emscripten.h>

// The page object is handed to the module when the page creates it (Module.page).

EM_JS(double, web_now_ms_js, (), { return performance.now(); });

// The await holds the C++ caller here until the page's promise settles, so the page's own events
// can run in between.
EM_ASYNC_JS(void, web_sleep_js, (double ms), { await Module.page.sleep(ms); });

void web_sleep_ms(double ms) {
    web_sleep_js(ms);
}

// The results 0, 1 and 2 must stay equal to the values of WebKeyKind, since the caller casts them.
// With no key waiting, neither `text` nor `shift` is written.
EM_JS(int, web_take_key_js, (char* text, int capacity, int* shift), {
    const key = Module.page.takeKey();
    if (!key) return 0;
    stringToUTF8(key.text, text, capacity);
    HEAP32[shift >> 2] = key.shift ? 1 : 0;
    return key.named ? 1 : 2;
});

WebKeyKind web_take_key(char* text, int capacity, bool* shift) {
    // An int because the JavaScript stores four bytes through HEAP32, more than a bool may hold;
    // zero because nothing is stored when there is no key.
    int shifted = 0;
    int kind = web_take_key_js(text, capacity, &shifted);
    *shift = shifted != 0;
    return static_cast<WebKeyKind>(kind);
}

// Both arrays are views of the game's memory, so one kept after the call would show later writes.
// The band holds whole rows, not just the rectangle: a width of 640 and 16 rows make 10240 bytes,
// of which the page picks `columns` from `left` on.
EM_JS(void, web_show_rect_js,
      (const unsigned char* band, int width, int height, int left, int top, int columns, int rows,
       const unsigned char* palette, int colours),
      {
          Module.page.showRect(HEAPU8.subarray(band, band + width * rows), width, height, left, top,
                               columns, rows, HEAPU8.subarray(palette, palette + 3 * colours));
      });

EM_JS(void, web_keys_polled_js, (int polled), { Module.page.keysPolled(polled); });

EM_JS(void, web_audio_wake_js, (), { Module.page.audioWake(); });

EM_JS(int, web_audio_rate_js, (), { return Module.page.audioRate(); });

// HEAPF64 is indexed in doubles, so the byte address is divided by eight: address 4096 is element
// 512.
EM_JS(double, web_audio_frame_js, (double* at_ms), {
    const now = Module.page.audioFrameNow();
    HEAPF64[at_ms >> 3] = now.atMs;
    return now.frame;
});

double web_audio_frame_now(double* at_ms) {
    return web_audio_frame_js(at_ms);
}

// The page copies the samples into its output before the call returns: a view of the game's
// memory, not a copy, is handed over.
EM_JS(void, web_audio_push_js, (const float* samples, int count, double first_frame), {
    Module.page.audioPush(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), first_frame);
});

// Here slice makes a copy, so the page can keep the file after the caller's buffer is gone.
EM_JS(void, web_offer_file_js, (const char* name, const char* bytes, int length),
      { Module.page.offerFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length)); });

EM_JS(void, web_recording_begins_js, (const char* path),
      { Module.page.recordingBegins(UTF8ToString(path)); });

EM_JS(void, web_recording_fails_js, (const char* reason),
      { Module.page.recordingFails(UTF8ToString(reason)); });

EM_JS(void, web_program_ended_js, (int status), { Module.page.programEnded(status); });

EM_JS(void, web_resume_refused_js, (const char* reason),
      { Module.page.resumeRefused(UTF8ToString(reason)); });

EM_JS(void, web_replay_ended_js, (const char* error),
      { Module.page.replayEnded(UTF8ToString(error)); });

EM_JS(void, web_say_js, (const char* text, const char* english, const char* voice, int progress),
      {
          Module.page.say(UTF8ToString(text), UTF8ToString(english), UTF8ToString(voice),
                          progress !== 0);
      });

EM_JS(void, web_show_row_js, (int row, const char* text),
      { Module.page.showRow(row, UTF8ToString(text)); });

double web_now_ms() {
    return web_now_ms_js();
}

void web_show_rect(const unsigned char* band, int width, int height, int left, int top, int columns,
                   int rows, const unsigned char* palette, int colours) {
    web_show_rect_js(band, width, height, left, top, columns, rows, palette, colours);
}

void web_keys_polled(bool polled) {
    web_keys_polled_js(polled ? 1 : 0);
}

void web_audio_wake() {
    web_audio_wake_js();
}

int web_audio_rate() {
    return web_audio_rate_js();
}

void web_audio_push(const float* samples, int count, double first_frame) {
    web_audio_push_js(samples, count, first_frame);
}

void web_offer_file(const char* name, const char* bytes, int length) {
    web_offer_file_js(name, bytes, length);
}

void web_resume_refused(const char* reason) {
    web_resume_refused_js(reason);
}

void web_program_ended(int status) {
    web_program_ended_js(status);
}

void web_replay_ended(const char* error) {
    web_replay_ended_js(error);
}

void web_recording_begins(const char* path) {
    web_recording_begins_js(path);
}

void web_recording_fails(const char* reason) {
    web_recording_fails_js(reason);
}

void web_say(const char* text, const char* english, const char* voice, bool progress) {
    web_say_js(text, english, voice, progress ? 1 : 0);
}

void web_show_row(int row, const char* text) {
    web_show_row_js(row, text);
}
