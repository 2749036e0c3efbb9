// What the PC's voice device hears: the stream's printable text, one utterance per wait.
#include "tests/bench.h"

#include <string>
#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "platform/speech.h"

namespace {

std::vector<std::string> texts(const std::vector<Utterance>& utterances) {
    std::vector<std::string> out;
    for (const Utterance& u : utterances) out.push_back(utterance_utf8(u));
    return out;
}

// The utterances of a whole program run from `script` (q7-sim's key script, with its args).
std::vector<std::string> heard_in_game(const std::string& script) {
    Bench bench;
    ScriptSetup setup;
    std::string error;
    if (!load_script(script, bench.host, error, nullptr, &setup)) ADD_FAILURE() << error;
    std::vector<std::string> args;
    for (const std::string& a : setup.args) args.push_back(utf8_to_sjis(a));
    bench.run([&] {
        game = GameState{};
        program_start(args);
    });
    return texts(bench.host.utterances());
}

TEST(SpeechInGame, HearsEveryStreamTextOfAScriptedRunAndNothingDrawnDirectly) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> heard;
    };
    const std::string round = "key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\n";
    const std::vector<std::string> spin = {
        "持ち金 1000円 1に 100円賭けてスタート",
        "9",
        "10",
        "11",
        "12",
        "13",
        "14",
        "結果は 15 です。 残念でしたねえ！ 900円になってしまいました。 ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        // The title's reading comes with the first prompt: nothing waits between them.
        {"title", "", {"ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか"}},
        {"usage",
         "args ?\n",
         {"ルーレットゲーム (ゾルヴェイン) Q7.EXE (C)2025 Yuzu-Lamp Works コマンドラインから "
          "A>Q7[CR] で、一人用。 A>Q7 (名前)[CR] で、名前付き一人用。 A>Q7 (プレイヤーの人数)"
          "[CR] で、同時多人数プレイ {２から８まで}。 A>Q7 (名前) (名前) . . . [CR] で、"
          "同時多人数プレイ {８人まで}。 A>Q7 ?[CR] で、コマンド表示。"}},
        // Enter alone bets on 1 and stakes 100, each echoed; the ball's slowing numbers one
        // by one; the result, the money and the retry prompt's reading as one sentence.
        {"one-player round, retry", round + "key ENTER\n",
         with(with({"ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか", "1", "いくら賭けますか 持ち金は 1000円です",
                    "100"},
                   spin),
              {"なん番に賭けますか"})},
        {"named player, quit", "args 太郎\n" + round + "key ESC\nkey ENTER\n",
         with(with({"ｿﾞﾙｳﾞｪｲﾝ 太郎さん なん番に賭けますか", "1",
                    "いくら賭けますか 持ち金は 1000円です", "100"},
                   spin),
              {"終了してもよろしいですか YES＝リターン NO＝スペース ？"})},
        // The page itself is drawn directly: only its readings are heard.
        {"panic page",
         "key HELP\nkey ENTER\nkey HELP\nkey 7\n",
         {"ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか", "ﾊﾟﾆｯｸ",
          "ｹﾞﾝｻﾞｲﾊﾟﾆｯｸｶﾞﾒﾝﾃﾞｽ ｺｺｶﾗﾇｹﾃﾞﾙﾆﾜ ﾓｰｲﾁﾄﾞﾍﾙﾌﾟｷｰｦｵｼﾃｸﾀﾞｻｲ", "ｵｰｹｰ", "7"}},
        // Each typed character is echoed on its own; the list of members is one sentence.
        {"registration",
         "args 2\nkey ENTER\ntype あい\nkey ENTER\nkey SPACE\n",
         {"ｿﾞﾙｳﾞｪｲﾝ プレイヤー２人のお名前を登録します 全角で８文字以内 1 親になる最初の方＝",
          "Ｑ７座長", "2 次の方のお名前＝", "あ", "い", "ﾄｰﾛｸｼｭｳﾘｮｳ",
          "Ｑ７座長さん あいさん このメンバーで開始いたします。どれかキーを押してください。",
          "Ｑ７座長さん なん番に賭けますか"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(heard_in_game(c.script), c.heard);
    }
}

// The owner on its own: stream writes, waits, and what comes of them.
struct Step {
    enum Kind { stream, direct, wait, move } kind;
    std::string text;
    int column = 0, row = 0;
};

std::vector<std::string> heard_from(const std::vector<Step>& steps) {
    Bench bench;
    bench.run([&] {
        for (const Step& s : steps) {
            if (s.kind == Step::stream) console_write_stream(utf8_to_sjis(s.text));
            if (s.kind == Step::direct) console_write_direct(s.text);
            if (s.kind == Step::wait) pause_ms(10);
            if (s.kind == Step::move) move_cursor(s.column, s.row);
        }
    });
    return texts(bench.host.utterances());
}

TEST(SpeechOwner, MakesOneUtteranceOfTheStreamTextBetweenTwoWaits) {
    using S = Step;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> heard;
    };
    const std::string sixty(60, 'a'), twenty(20, 'b');
    const Case cases[] = {
        {"writes until a wait are one",
         {{S::stream, "いくら"}, {S::stream, "賭けますか"}},
         {"いくら賭けますか"}},
        {"a wait ends one",
         {{S::stream, "1"}, {S::wait, ""}, {S::stream, "2"}, {S::wait, ""}},
         {"1", "2"}},
        {"blanks folded and trimmed", {{S::stream, "   a    b  "}}, {"a b"}},
        {"only blanks: nothing", {{S::stream, "   "}, {S::wait, ""}, {S::stream, "\x1b[2K"}}, {}},
        {"an attribute inside a word keeps it whole",
         {{S::stream, "\x1b[21m再挑戦\x1b[m＝リターン"}},
         {"再挑戦＝リターン"}},
        {"an announcement and its erase",
         {{S::stream, "\x1b[16m ﾆﾅﾘﾏｼﾀ \x1b[m\r\x1b[0K"}},
         {"ﾆﾅﾘﾏｼﾀ"}},
        {"a new line, a cursor move or a clear stands as a blank",
         {{S::stream, "a\nb\x1b[5Cc"}, {S::move, "", 1, 9}, {S::stream, "d\x1a"}, {S::stream, "e"}},
         {"a b c d e"}},
        {"back over a typed digit and on again",
         {{S::stream, "12"}, {S::stream, "\x08\x1b[0K"}, {S::stream, "3"}},
         {"12 3"}},
        {"the direct route is never heard",
         {{S::direct, "ring"}, {S::stream, "prompt"}, {S::direct, "hint"}},
         {"prompt"}},
        {"text running past column 80 stays one word",
         {{S::move, "", 1, 3}, {S::stream, sixty}, {S::stream, twenty + "c"}},
         {sixty + twenty + "c"}},
        {"DEL takes a cell but no voice",
         {{S::stream, "a\x7f"
                      "b"}},
         {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(heard_from(c.steps), c.heard);
    }
}

TEST(SpeechOwner, TellsTheSlowingBallsNumbersFromWhatAwaitsAKey) {
    struct Case {
        const char* what;
        std::string text;
        bool awaits_key;
        bool hidden;
        bool progress;
    };
    const Case cases[] = {
        {"a number announced before a pause", "14", false, true, true},
        {"an echoed digit: the game waits for the next key", "5", true, false, false},
        {"an echoed digit before the sound that accepts it", "5", false, false, false},
        {"a result before a pause", "結果は 15 です。", false, false, false},
        {"an announcement that is a word", "ﾆﾅﾘﾏｼﾀ", false, true, false},
        {"a prompt", "なん番に賭けますか", true, false, false},
        {"a number with a word", "15番", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utterance u{0, utf8_to_sjis(c.text), c.awaits_key, c.hidden};
        EXPECT_EQ(utterance_is_progress(u), c.progress);
    }
    // In a real round: the numbers between the start and the result are progress, and nothing
    // else is; the prompts and echoes are said as the game waits for a key.
    Bench bench;
    bench.script("key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\n");
    bench.run([] {
        game = GameState{};
        program_start({});
    });
    int numbers = 0;
    for (const Utterance& u : bench.host.utterances()) {
        std::string text = utterance_utf8(u);
        bool digits = text.find_first_not_of("0123456789") == std::string::npos;
        SCOPED_TRACE(text);
        EXPECT_EQ(utterance_is_progress(u), digits && text != "1" && text != "100");
        numbers += utterance_is_progress(u);
        if (text.starts_with("いくら")) {
            EXPECT_TRUE(u.awaits_key);
        }
    }
    EXPECT_EQ(numbers, 6);
}

TEST(SpeechOwner, CutsAStreamThatNeverWaits) {
    Bench bench;
    bench.run([] {
        for (int i = 0; i < 3000; ++i) console_write_stream("ab");
    });
    const auto& heard = bench.host.utterances();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text.size(), UTTERANCE_MAX_BYTES);
    EXPECT_EQ(heard[0].text.size() + heard[1].text.size(), 6000u);
}

// A listener that takes itself off at its first utterance; the PC then stops hearing.
struct Once : SpeechListener {
    std::vector<std::string> texts;
    void heard(const Utterance& u) override {
        texts.push_back(utterance_utf8(u));
        speech_unsubscribe(this);
    }
};

TEST(SpeechOwner, ListenersComeAndGoAndNobodyListeningMeansNoWork) {
    Bench bench;
    bench.host.set_keep_speech(false);
    Once once;
    bench.run([&] {
        EXPECT_FALSE(speech_hearing);
        console_write_stream("unheard");
        pause_ms(10);
        speech_subscribe(&once);
        speech_subscribe(&once); // twice is once
        EXPECT_TRUE(speech_hearing);
        console_write_stream("first");
        pause_ms(10);
        console_write_stream("second");
        pause_ms(10);
        EXPECT_FALSE(speech_hearing);
    });
    EXPECT_EQ(once.texts, std::vector<std::string>{"first"});
    EXPECT_TRUE(bench.host.utterances().empty());
}

TEST(SpeechOwner, TimesAnUtteranceByItsFirstCharacter) {
    Bench bench;
    bench.run([] {
        pause_ms(100);
        console_write_stream("a");
        pause_ms(50);
        pause_ms(50);
        console_write_stream("b");
    });
    const auto& heard = bench.host.utterances();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].time_ms, 100);
    EXPECT_EQ(heard[1].time_ms, 200);
}

TEST(SpeechEngineText, HalfWidthKanaBecomeFullWidthWithTheirMarksJoined) {
    const std::pair<const char*, const char*> cases[] = {
        {"ｿﾞﾙｳﾞｪｲﾝ", "ゾルヴェイン"},
        {"ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ", "サイチョーセン=リターン"},
        {"ﾊﾟﾆｯｸ", "パニック"},
        {"ﾄｰﾛｸｼｭｳﾘｮｳ", "トーロクシュウリョウ"},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞ ｻﾞｼﾞｽﾞｾﾞｿﾞ ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", "ガギグゲゴ ザジズゼゾ ダヂヅデド"},
        {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾜﾞｦﾞ", "バビブベボ パピプペポ ヷヺ"},
        {"｡｢｣､･ｰ", "。「」、・ー"},
        // A mark that joins nothing stays a mark of its own.
        {"ﾞｱﾞﾝﾟ", "゛ア゛ン゜"},
        {"結果は 15 です。", "結果は 15 です。"},
        // Bytes that are no UTF-8 (a sequence cut short, a continuation that is none, a lone
        // continuation) are each one replacement character, and what follows them is read.
        {"\xE3\x81", "\uFFFD"},
        {"\xC3(ｱ", "\uFFFD(ア"},
        {"\x80ｲ", "\uFFFDイ"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(speech_engine_text(in), out) << in;
}

} // namespace
