// The desktop's speech service (speech-dispatcher) speaking the game's utterances in Japanese,
// for the terminal and the window.
//
// The service's client library runs in a speech process of its own (speech_process.h): it may
// block on a service that never answers and ends its process on one that breaks off mid-reply,
// and neither may touch the game. The game only hands each utterance over a socket and goes on
// at once; the process keeps the queue (speech_queue.h), says each text whole and waits for its
// end. The address is the library's own choice: SPEECHD_ADDRESS when it is set, the user's
// socket otherwise.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/speech.h"

struct TextForm;

class SpeechService : public SpeechListener {
  public:
    SpeechService();
    ~SpeechService() override;
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Starts the speech process, which connects, and waits at most `wait_ms` for the service to
    // answer. To be called while the program has one thread, before its terminal is taken. True
    // once it is ready; false when it failed (`failure` says why) or has not answered yet (it
    // may still answer while the game plays).
    bool start(int wait_ms);
    // Why there is no speech, for one line to the player; empty while speech works or may yet.
    std::string failure() const;
    // Whether the service has answered by now (it may have failed since).
    bool answered() const;
    // The game has ended: what waits is said for a few seconds at most, then `farewell`. The
    // speech process finishes on its own; nothing here waits for it.
    void stop(std::string_view farewell = {});

    // The game's thread: hands the utterance on, never waits.
    void heard(const Utterance& utterance) override;
    // A message of the host's own, said in its turn; `text` is in the voice's form already
    // (`voice_text`).
    virtual void heard_text(std::string_view text);
    // A key came from the player: what is being said stops, as a screen reader's speech does.
    virtual void key_pressed();
    // Says `text` (in the voice's form already) at once, before anything waiting: what the
    // player asked to hear.
    virtual void say_now(std::string_view text);

    // The form of the game's texts the voice is given: the kana readings by default, so that a
    // Japanese voice that reads no kanji says every word; nullptr for the texts as they are.
    void set_voice_form(const TextForm* form) { form_ = form; }
    // The language the voice is asked for ("ja"; "en" with the English form, q7 --speak
    // --lang en): set before `start`.
    void set_language(std::string language) { language_ = std::move(language); }
    // `text` (UTF-8, as shown) as the voice is given it.
    std::string voice_text(std::string_view text) const;

  private:
    void send_command(char command, std::string_view text = {});
    // Takes what the speech process has answered so far, without waiting.
    void read_answers(int wait_ms) const;

    const TextForm* form_;
    std::string language_ = "ja";
    int fd_ = -1;
    pid_t pid_ = -1;
    mutable bool ready_ = false;
    mutable bool gone_ = false;
    mutable std::string why_;
};
