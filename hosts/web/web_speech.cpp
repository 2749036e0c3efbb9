#include "hosts/web/web_speech.h"

#include <string>

#include "hosts/web/web_bridge.h"

// Speech engines, screen readers' among them, read full-width katakana and stumble on the
// half-width ones the announcements are written in: the page is given the readable form.
void WebSpeech::heard(const Utterance& utterance) {
    std::string text = speech_engine_text(utterance_utf8(utterance));
    web_say(text.c_str());
}
