// The game's utterances handed to the page as they are made: its live region gives each to a
// screen reader, and its voice says it to a player who has turned Speak on. The page keeps up
// with the game on its own (a screen reader queues what the region says; the page's voice
// cuts its backlog), so nothing here waits or queues.
#pragma once

#include "platform/speech.h"

class WebSpeech : public SpeechListener {
  public:
    void heard(const Utterance& utterance) override;
};
