#include "hosts/web/web_speech.h"

#include <string>

#include "hosts/catalogue/catalogue.h"
#include "hosts/web/web_bridge.h"

// Speech engines, screen readers' among them, read full-width katakana and stumble on the
// half-width ones the announcements are written in: the page is given the readable form. The
// English comes with it, so that the page's Language switch takes effect at once.
void WebSpeech::heard(const Utterance& utterance) {
    const std::string shown = utterance_utf8(utterance);
    std::string text = speech_engine_text(shown);
    static const TextForm* english = find_text_form("en");
    std::string formed = english ? form_of_text(*english, shown).text : std::string();
    web_say(text.c_str(), formed.c_str());
}
