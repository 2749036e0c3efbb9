// What a player who plays by ear may ask for besides what the game says: the last utterance
// again, the ones before it one by one, the state of the game now, the hints that the game
// only draws on the screen, and a transcript of the whole session.
//
// The desk hears every utterance before the voice does and hands it on; it reads the state
// and the hints off the PC's screen (the money column, the bets beside the ring, the prompt
// rows, the legend and the goal ladder), as a sighted player would, never the game's record.
// Nothing it says reaches the game or a recording: the keys that ask are the host's own.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "hosts/live/live_key.h"
#include "platform/speech.h"

class SpeechService;

// How many utterances the player can step back through.
constexpr std::size_t SPEECH_HISTORY = 500;

class SpeechDesk : public SpeechListener {
  public:
    // `voice` may be null: a transcript alone.
    explicit SpeechDesk(SpeechService* voice) : voice_(voice) {}

    void heard(const Utterance& utterance) override;
    // A key of the host's speech.
    void asked(SpeechAsk ask);
    // A key for the game: stepping back starts again from the newest.
    void key_pressed();

    // The text for a voice, what the state now is, and the hints on the screen not yet said.
    // Public for the tests, which read them off a PC of their own.
    std::string state_now() const;
    std::vector<std::string> state_parts() const;
    std::vector<std::string> new_hints();

    // The session as text: one line an utterance, its local time first.
    const std::string& transcript() const { return transcript_; }
    bool hints_on() const { return hints_; }

  private:
    // Each part in the voice's form on its own (a text the catalogue knows is read as one),
    // the parts said as one message.
    void say(const std::vector<std::string>& parts, bool now);
    void note(const std::string& text);
    void say_hints();

    SpeechService* voice_;
    std::deque<std::string> history_;
    std::size_t back_ = 0; // how far back the player has stepped
    bool hints_ = false;
    std::set<std::string> hints_said_;
    // What the ball came to: the first message after its numbers.
    std::string last_result_;
    bool after_progress_ = false;
    std::string transcript_;
};
