// Subtitles: the last few utterances in another form (English), for a host to show beside the
// PC's screen, never on it.
//
// Each utterance is formed as it is heard. The ball's cells come one after another as
// utterances of a number alone; a number that follows a number takes its place, so that the
// subtitles show the cell the ball is on and keep the prompt above it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hosts/catalogue/catalogue.h"
#include "platform/speech.h"

// Columns a UTF-8 text takes in a terminal: two for a wide character, one for the rest.
int text_columns(std::string_view utf8);

class Subtitles : public SpeechListener {
  public:
    explicit Subtitles(const TextForm& form) : form_(form) {}

    void heard(const Utterance& utterance) override;

    // The newest utterances wrapped into lines of at most `width` columns, at most `rows`
    // lines, the newest last.
    std::vector<std::string> lines(int width, int rows) const;
    // Moves on with every change, so that a host redraws only when it has.
    std::uint64_t version() const { return version_; }
    // Whether anything has been heard yet.
    bool any() const { return !said_.empty(); }
    const TextForm& form() const { return form_; }

  private:
    const TextForm& form_;
    std::deque<std::string> said_; // newest last
    bool last_is_number_ = false;
    std::uint64_t version_ = 0;
};
