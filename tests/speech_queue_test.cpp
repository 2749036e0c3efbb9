// What waits for a slower voice: every message whole and in order, only the newest number, and
// a bound by the time it takes to say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/speech/speech_queue.h"

namespace {

std::vector<std::string> drain(SpeechQueue& queue) {
    std::vector<std::string> out;
    while (!queue.empty()) out.push_back(queue.pop().text);
    return out;
}

// One step of a table: a message, a number, a key, or a text the player asked for.
struct Step {
    char what; // 'M', 'P', 'K' or 'N'
    std::string text;
};

TEST(SpeechQueue, KeepsMessagesWholeAndInOrderAndOnlyTheNewestNumber) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> left;
    };
    // Far more than a number may wait behind (at the voice's first guess of a pace).
    const std::string long_prompt(30, 'x');
    std::vector<Step> burst;
    std::vector<std::string> burst_said;
    for (int i = 0; i < 13; ++i) {
        burst.push_back({'M', std::to_string(i % 10)});
        burst_said.push_back(std::to_string(i % 10));
    }
    const Case cases[] = {
        {"a burst of echoes, every one", burst, burst_said},
        {"a number replaced by the next", {{'P', "9"}, {'P', "10"}, {'P', "11"}}, {"11"}},
        {"the result takes the waiting number's place",
         {{'P', "9"}, {'P', "10"}, {'M', "結果は 11 です"}},
         {"結果は 11 です"}},
        {"a number waits behind a short message", {{'M', "ok"}, {'P', "5"}}, {"ok", "5"}},
        {"a number that would be heard late is not kept",
         {{'M', long_prompt}, {'P', "5"}},
         {long_prompt}},
        {"a refusal among numbers is kept, the number after it would come late",
         {{'P', "3"}, {'M', "ここで終了はできません"}, {'P', "4"}},
         {"ここで終了はできません"}},
        {"a key leaves the messages and drops the numbers",
         {{'M', "a"}, {'P', "5"}, {'K', ""}},
         {"a"}},
        {"what the player asks for goes first",
         {{'M', "a"}, {'M', "b"}, {'N', "again"}},
         {"again", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeechQueue queue;
        for (const Step& s : c.steps) {
            if (s.what == 'M') queue.push({SpeechKind::message, s.text});
            if (s.what == 'P') queue.push({SpeechKind::progress, s.text});
            if (s.what == 'K') queue.drop_progress();
            if (s.what == 'N') queue.push_first(s.text);
        }
        EXPECT_EQ(drain(queue), c.left);
    }
}

TEST(SpeechQueue, ARunawayIsBoundedByTheTimeItTakesToSayAndKeepsTheNewest) {
    SpeechQueue queue;
    const std::string text(200, 'y');
    for (int i = 0; i < 1000; ++i) queue.push({SpeechKind::message, text + std::to_string(i)});
    EXPECT_LE(queue.expected_ms(), SPEECH_BACKLOG_MS);
    EXPECT_GT(queue.expected_ms(), SPEECH_BACKLOG_MS / 2);
    EXPECT_GT(queue.dropped(), 0u);
    std::vector<std::string> left = drain(queue);
    EXPECT_EQ(left.back(), text + "999");
}

TEST(SpeechRate, FollowsTheVoiceItHearsAndCountsCharactersNotBytes) {
    SpeechRate rate;
    const std::string kana = "けっかは じゅうご です"; // 10 characters, 1 blank
    EXPECT_EQ(speech_chars(kana), 10u);
    // A slow voice: 400 ms a character and its start.
    for (int i = 0; i < 4; ++i) rate.learn(kana, 250 + 4000);
    EXPECT_NEAR(static_cast<double>(rate.expected_ms(kana)), 4250, 50);
    // A word or two tells nothing of the pace.
    rate.learn("5", 30000);
    EXPECT_NEAR(static_cast<double>(rate.expected_ms(kana)), 4250, 50);
    // A faster voice moves it.
    for (int i = 0; i < 20; ++i) rate.learn(kana, 250 + 1000);
    EXPECT_NEAR(static_cast<double>(rate.expected_ms(kana)), 1250, 100);
}

} // namespace
