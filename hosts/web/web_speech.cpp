#include "hosts/web/web_speech.h"

#include <string>

#include "hosts/catalogue/catalogue.h"
#include "hosts/web/web_bridge.h"

// Speech engines, screen readers' among them, read full-width katakana and stumble on the
// half-width ones the announcements are written in: the page is given the readable form, for
// the live region and the transcript. The English comes with it, so that the page's Language
// switch takes effect at once; and the kana readings for its own Japanese voice, since the
// voice a browser has may read no kanji (espeak-ng's, through speech-dispatcher).
void WebSpeech::heard(const Utterance& utterance) {
    static const TextForm* const english = find_text_form("en");
    static const TextForm* const kana = find_text_form("kana");
    const std::string shown = utterance_utf8(utterance);
    const std::string text = speech_engine_text(shown);
    const std::string formed = english ? form_of_text(*english, shown).text : std::string();
    const std::string voice = speech_engine_text(kana ? form_of_text(*kana, shown).text : shown);
    web_say(text.c_str(), formed.c_str(), voice.c_str(), utterance_is_progress(utterance));
}
