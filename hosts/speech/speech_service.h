// The desktop's speech service (speech-dispatcher, through its client library) speaking the
// game's utterances in Japanese, for the terminal and the window.
//
// Everything that can be slow happens on a thread of its own: connecting (the library may have
// to start the service, or a service may never answer), saying, waiting for the end of what is
// said. The game only hands each utterance to a queue (hosts/speech/speech_queue.h), so its
// timing never waits on speech. The address is the library's own choice: SPEECHD_ADDRESS when
// it is set, the user's socket otherwise.
#pragma once

#include <memory>
#include <string>

#include "platform/speech.h"

class SpeechService : public SpeechListener {
  public:
    SpeechService() = default;
    ~SpeechService() override;
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Starts connecting and waits at most `wait_ms` for the service to answer. True once it is
    // ready; false when it failed (`failure` says why) or has not answered yet (it may still
    // answer while the game plays).
    bool start(int wait_ms);
    // Why there is no speech, for one line to the player; empty while speech works or may yet.
    std::string failure() const;
    // Whether the service has answered by now (it may have failed since).
    bool answered() const;
    // Stops speaking; waits a little for the thread, and leaves it behind if the service hangs.
    void stop();

    // The game's thread: hands the utterance on, never waits.
    void heard(const Utterance& utterance) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};
