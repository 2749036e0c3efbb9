// What the PC's voice device heard: the printable text of the console stream, as utterances.
//
// The device read the stream aloud, never the cells written directly, so every prompt, echoed
// key, result and announcement is heard and no ring, legend or frame is. One utterance is the
// text the stream printed between two waits of the PC (a pause, or a key read whether or not a
// key is already waiting): a prompt made of several writes is one sentence, and each number of
// the slowing ball, written before its pause, is one utterance of its own. Inside an utterance a
// jump of the cursor (a new line, a move, a clear) stands as one blank; blanks are folded and
// trimmed, and text with nothing but blanks is not an utterance. A stream that writes on and on
// without waiting is cut every `UTTERANCE_MAX_BYTES`.
//
// Hosts subscribe listeners; with none, the console does nothing for speech beyond one test of
// `speech_hearing` per printed character. Listeners are called on the game's thread, at the
// wait that ends the utterance, and must not block: a host that speaks hands the text on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t UTTERANCE_MAX_BYTES = 4096;

struct Utterance {
    std::int64_t time_ms;    // logical time of its first character
    std::string text;        // Shift-JIS, as the game wrote it
    bool awaits_key = false; // the PC then waited for a key (a prompt, an echo), not a pause
    bool hidden = false;     // all of it was written invisibly, as announcements are
};

// Progress rather than news: a number announced just before a pause (the slowing ball's cells).
// Only the newest matters to a listener, and none once anything else has been said; every
// other utterance (a prompt, an echo, a refusal, a result, a goal) is to be heard whole.
bool utterance_is_progress(const Utterance& utterance);

class SpeechListener {
  public:
    virtual ~SpeechListener() = default;
    virtual void heard(const Utterance& utterance) = 0;
};

// Keeps every utterance: the headless host's record, read by tests and q7-sim.
class SpeechRecord : public SpeechListener {
  public:
    void heard(const Utterance& utterance) override { utterances.push_back(utterance); }
    std::vector<Utterance> utterances;
};

// A listener hears utterances completed from now on until it is taken off again; adding one
// twice, or taking off one that is not on, does nothing.
void speech_subscribe(SpeechListener* listener);
void speech_unsubscribe(SpeechListener* listener);

// Subscribes for the life of this object.
class SpeechSubscription {
  public:
    explicit SpeechSubscription(SpeechListener* listener) : listener_(listener) {
        speech_subscribe(listener_);
    }
    ~SpeechSubscription() { speech_unsubscribe(listener_); }
    SpeechSubscription(const SpeechSubscription&) = delete;
    SpeechSubscription& operator=(const SpeechSubscription&) = delete;

  private:
    SpeechListener* listener_;
};

// True while anyone listens: the console's one test before it hands a character over.
extern bool speech_hearing;

// The console's side: a printable character the stream wrote, with the cursor before and
// after it as the console numbers its spots, and whether it was written invisibly. A character
// written where the one before did not leave the cursor starts a new stretch, after a blank.
void speech_hear_char(std::uint16_t code, bool wide, int from_spot, int to_spot,
                      bool hidden = false);
// The PC's side: it is about to wait (for a key, or a pause); the text heard since the last
// wait is an utterance. Also called by a host at the end of a run, for text written after the
// last wait.
void speech_cut(bool awaits_key = false);
// Power on: nothing heard yet (the listeners stay).
void speech_reset();

// An utterance's text in UTF-8, as shown.
std::string utterance_utf8(const Utterance& utterance);
// UTF-8 text for a speech engine: half-width katakana and their marks as full-width katakana
// (the compatibility normalisation of those characters), a voiced or semi-voiced mark joined
// to the kana before it; everything else unchanged.
std::string speech_engine_text(std::string_view utf8);
