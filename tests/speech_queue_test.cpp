// The queue between the game and a slower speech engine: nothing lost while it lags, a stale
// backlog cut from its oldest end.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hosts/speech/speech_queue.h"

namespace {

std::vector<std::string> drain(SpeechQueue& queue) {
    std::vector<std::string> out;
    std::string text;
    while (queue.waiting() > 0 && queue.pop(text)) out.push_back(text);
    return out;
}

TEST(SpeechQueue, KeepsABacklogWithinItsBoundsAndCutsTheOldestBeyond) {
    struct Case {
        const char* what;
        std::vector<std::string> pushed;
        std::vector<std::string> left;
        std::size_t dropped;
    };
    const std::string big(SPEECH_BACKLOG_BYTES - 12, 'x');
    const std::string huge(SPEECH_BACKLOG_BYTES * 2, 'y');
    const Case cases[] = {
        {"a short backlog whole", {"a", "b", "c"}, {"a", "b", "c"}, 0},
        {"as many as may wait",
         {"1", "2", "3", "4", "5", "6", "7", "8"},
         {"1", "2", "3", "4", "5", "6", "7", "8"},
         0},
        {"one more: the oldest goes",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         {"3", "4", "5", "6", "7", "8", "9", "10"},
         2},
        {"bytes up to the bound", {"aaaa", "bbbb", big, "cccc"}, {"aaaa", "bbbb", big, "cccc"}, 0},
        {"a byte too many: the oldest go",
         {"aaaa", "bbbb", big, "cccc", "dddd"},
         {"bbbb", big, "cccc", "dddd"},
         1},
        {"the newest stays whole however long", {"a", huge}, {huge}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeechQueue queue;
        for (const std::string& text : c.pushed) queue.push(text);
        EXPECT_EQ(queue.dropped(), c.dropped);
        EXPECT_EQ(drain(queue), c.left);
    }
}

TEST(SpeechQueue, AnEngineThatKeepsUpHearsEverythingInOrder) {
    SpeechQueue queue;
    std::vector<std::string> heard;
    std::thread engine([&] {
        std::string text;
        while (queue.pop(text)) heard.push_back(text);
    });
    std::vector<std::string> said;
    for (int i = 0; i < 200; ++i) {
        said.push_back(std::to_string(i));
        queue.push(said.back());
        // The game waits between utterances; the engine takes each in that time.
        while (queue.waiting() > 0) std::this_thread::yield();
    }
    queue.close();
    engine.join();
    EXPECT_EQ(heard, said);
    EXPECT_EQ(queue.dropped(), 0u);
}

TEST(SpeechQueue, ClosingWakesTheEngineAndRefusesMore) {
    SpeechQueue queue;
    bool got = true;
    std::thread engine([&] {
        std::string text;
        got = queue.pop(text);
    });
    queue.close();
    engine.join();
    EXPECT_FALSE(got);
    queue.push("late");
    EXPECT_EQ(queue.waiting(), 0u);
}

} // namespace
