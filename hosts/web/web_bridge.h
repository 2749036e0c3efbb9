// What the web host asks of the page it runs in (web/q7-page.js): its clock, a way to yield to
// the browser, the keys, the canvas, the audio output, the downloads, the recording, and what
// the game says with the screen's text for those who play by ear (web/q7-speech.js).
//
// Everything here is a plain call into the page's JavaScript except web_sleep_ms, which
// suspends the game (Asyncify) and lets the browser run until it returns.
#pragma once

#include <cstdint>

// Milliseconds on the page's monotonic clock (performance.now).
double web_now_ms();

// Gives the browser the thread for about `ms` milliseconds, or less when a key comes in;
// 0 yields once and returns as soon as the browser has had its turn.
void web_sleep_ms(double ms);

// The game looks at the keys between the moves of a running ball (`polled`: a tap on the
// screen is the key that stops it then), or waits for a key (not `polled`).
void web_keys_polled(bool polled);

// What the page has seen the player press, one at a time, in order.
enum WebKeyKind {
    WEB_KEY_NONE = 0,
    WEB_KEY_NAMED = 1, // `text` is a KeyboardEvent.code ("End", "F3", "ArrowLeft")
    WEB_KEY_TEXT = 2,  // `text` is what was typed or composed, in UTF-8
};
// Takes the next key into `text` (NUL-terminated, cut to `capacity`); `shift` tells whether
// Shift was held with a named key.
WebKeyKind web_take_key(char* text, int capacity, bool* shift);

// Shows the part of a screen image of `width` x `height` palette indexes that changed: the
// rectangle of `columns` x `rows` dots at (`left`, `top`). `band` points at the first dot of
// row `top`, whole rows of the image from there on; `palette` holds RGB triples.
void web_show_rect(const unsigned char* band, int width, int height, int left, int top, int columns,
                   int rows, const unsigned char* palette, int colours);

// The audio output: its sample rate once the page has started it (browsers allow sound only
// after the first key or click), 0 before.
int web_audio_rate();
// The output frame being played now, counted from the start of the output, and the page's
// clock (web_now_ms) at that frame.
double web_audio_frame_now(double* at_ms);
// Samples for the output frames from `first_frame` on, copied before the call returns.
void web_audio_push(const float* samples, int count, double first_frame);
// The beeper sounds: an output resting while it was silent starts again.
void web_audio_wake();

// A file the game has written, offered to the player and kept in the browser's storage.
void web_offer_file(const char* name, const char* bytes, int length);

// The recording of this game is being written to `path`, in the page's own files; the page
// saves it for the player when asked.
void web_recording_begins(const char* path);
// The recording could not be made or went wrong, said for a person.
void web_recording_fails(const char* reason);

// The game said this (UTF-8, half-width katakana made full-width for a speech engine): for the
// page's live region, and its voice when the player has turned it on.
void web_say(const char* text, const char* english, const char* voice, bool progress);
// Row 1..25 of the screen reads `text` (UTF-8) now, in the page's text copy of the screen.
void web_show_row(int row, const char* text);

// The game left unfinished that the page asked to take up cannot be, said for a person.
void web_resume_refused(const char* reason);

// The game has ended with this exit status; the last screen stays.
void web_program_ended(int status);
// A replay has ended: played through, stopped by a key, or refused for `error` (empty when
// none).
void web_replay_ended(const char* error);
