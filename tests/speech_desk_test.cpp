// What a player who plays by ear asks for: the last utterance again, the ones before, the state
// off the screen, the screen's hints once each, and the transcript.
#include "tests/bench.h"

#include <regex>
#include <string_view>
#include <string>
#include <vector>

#include "game/start.h"
#include "base/state.h"
#include "hosts/speech/speech_desk.h"
#include "hosts/speech/speech_service.h"

namespace {

// A voice that keeps what it is given, in order: "M text", "P text", "N text" (said now), in
// the engine's kana but not in the readings' form.
struct FakeVoice : SpeechService {
    FakeVoice() { set_voice_form(nullptr); }
    std::vector<std::string> given;
    void heard(const Utterance& u) override {
        given.push_back((utterance_is_progress(u) ? "P " : "M ") +
                        speech_engine_text(utterance_utf8(u)));
    }
    void heard_text(std::string_view text) override {
        given.push_back("M " + speech_engine_text(text));
    }
    void say_now(std::string_view text) override { given.push_back("N " + speech_engine_text(text)); }
    std::string last() const { return given.empty() ? "" : given.back(); }
};

// Plays `script` with the desk listening; the PC's screen stays as the game left it.
void play(Bench& bench, SpeechDesk& desk, const std::string& script) {
    ScriptSetup setup;
    std::string error;
    if (!load_script(script, bench.host, error, nullptr, &setup)) ADD_FAILURE() << error;
    std::vector<std::string> args;
    for (const std::string& a : setup.args) args.push_back(utf8_to_sjis(a));
    SpeechSubscription hearing(&desk);
    bench.run([&] {
        game = GameState{};
        program_start(args);
    });
}

TEST(SpeechDesk, SaysAgainStepsBackAndTellsTheStateOffTheScreen) {
    Bench bench;
    FakeVoice voice;
    SpeechDesk desk(&voice);
    play(bench, desk, "args たろう はなこ\nkey 5\nkey ENTER\n");
    const std::string prompt = "M いくら賭けますか 持ち金は 1000円です";
    ASSERT_EQ(voice.last(), prompt);

    struct Step {
        SpeechAsk ask;
        const char* said; // what is said at once
    };
    const Step steps[] = {
        {SpeechAsk::again, "N いくら賭けますか 持ち金は 1000円です"},
        {SpeechAsk::again, "N いくら賭けますか 持ち金は 1000円です"},
        {SpeechAsk::back, "N 5"},
        {SpeechAsk::back, "N ゾルヴェイン たろうさん なん番に賭けますか"},
        // The oldest stays the oldest.
        {SpeechAsk::back, "N ゾルヴェイン たろうさん なん番に賭けますか"},
    };
    for (const Step& s : steps) {
        desk.asked(s.ask);
        EXPECT_EQ(voice.last(), s.said);
    }
    // A key for the game: stepping back starts again from the newest.
    desk.key_pressed();
    desk.asked(SpeechAsk::again);
    EXPECT_EQ(voice.last(), "N いくら賭けますか 持ち金は 1000円です");

    // The state: everyone's money, the bet on the board, whose turn and what is asked.
    desk.asked(SpeechAsk::state);
    const std::string state = voice.last();
    for (const char* part : {"P1 1000", "P2 1000", "Ｐ１ 5 置き",
                             "たろうさん いくら賭けますか 持ち金は 1000円です"})
        EXPECT_NE(state.find(part), std::string::npos) << part << " in " << state;
    // None of the legend's or the ladder's hints: those are the hints' own.
    EXPECT_EQ(state.find("的中"), std::string::npos) << state;
    // A Japanese voice is given every part in kana: the bets and the prompt read as texts of
    // their own, not as one run of words.
    SpeechService kana;
    std::string voiced;
    for (const std::string& part : desk.state_parts()) voiced += kana.voice_text(part) + " ";
    for (const char* part : {"Ｐ１ 5 おき", "たろうさん いくら かけますか もちきんは 1000えんです"})
        EXPECT_NE(voiced.find(part), std::string::npos) << part << " in " << voiced;
    EXPECT_EQ(voiced.find("賭"), std::string::npos) << voiced;
}

TEST(SpeechDesk, SaysTheScreensHintsOnceWhileTheyStandAndAgainWhenTheyComeBack) {
    Bench bench;
    FakeVoice voice;
    SpeechDesk desk(&voice);
    play(bench, desk, "key 5\nkey ENTER\n");
    desk.asked(SpeechAsk::hints);
    ASSERT_GE(voice.given.size(), 2u);
    EXPECT_EQ(voice.given[voice.given.size() - 2], "N がめんの あんないを よみます");
    const std::string hints = voice.last();
    // The stake's hint, the payouts, the goal ladder; never what the voice has said.
    for (const char* part : {"(リターンのみで１００円 ・ ピリオドで持ち金全額)", "的中＝１０倍",
                             "１ずれ＝５倍", "８００万円以上", "ミリオネアー"})
        EXPECT_NE(hints.find(part), std::string::npos) << part << " in " << hints;
    EXPECT_EQ(hints.find("いくら賭けますか"), std::string::npos) << hints;
    // Said once: nothing is new now.
    EXPECT_TRUE(desk.new_hints().empty());
    // Off, and on again: everything on the screen is new once more.
    desk.asked(SpeechAsk::hints);
    EXPECT_EQ(voice.last(), "N がめんの あんないを よみません");
    desk.asked(SpeechAsk::hints);
    EXPECT_EQ(voice.last(), hints);
}

TEST(SpeechDesk, KnowsTheLastResultInTheNextRoundAndKeepsATranscript) {
    Bench bench;
    FakeVoice voice;
    SpeechDesk desk(&voice);
    play(bench, desk,
         "key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\nkey ENTER\n");
    desk.asked(SpeechAsk::state);
    const std::string state = voice.last();
    EXPECT_NE(state.find("なん番に賭けますか"), std::string::npos) << state;
    EXPECT_NE(state.find("まえの けっか 結果は 15 です。"), std::string::npos) << state;

    // One line an utterance, at its local time, the numbers of the ball among them; what the
    // desk said of its own too.
    const std::string& transcript = desk.transcript();
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .+)");
    std::size_t lines = 0;
    for (std::size_t at = 0; at < transcript.size();) {
        std::size_t end = transcript.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(std::regex_match(transcript.substr(at, end - at), line))
            << transcript.substr(at, end - at);
        ++lines;
        at = end + 1;
    }
    EXPECT_EQ(lines, bench.host.utterances().size() + 1);
    EXPECT_NE(transcript.find(" 14\n"), std::string::npos);
    EXPECT_NE(transcript.find(" 結果は 15 です。"), std::string::npos);
}

} // namespace
