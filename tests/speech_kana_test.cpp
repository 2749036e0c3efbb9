// A Japanese voice that reads kana and says "Chinese letter" for every kanji hears every word:
// the readings leave no kanji in what the game says, in the games of the fuzz corpus, the suite's q7-sim scripts and the
// game's other ways, the names of the pool included. Only what a player typed or gave as a
// name stays as it was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/state.h"
#include "fuzz/game_run.h"
#include "game/start.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/speech/speech_service.h"
#include "platform/speech.h"
#include "players/name_pool.h"
#include "tests/bench.h"

namespace {

bool is_kanji(char32_t ch) {
    return (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0x3400 && ch <= 0x4DBF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || ch == U'々';
}

std::u32string chars_of(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            ch = ch << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += ch;
        i += length;
    }
    return out;
}

// What the voice is given in each run, and the kanji left in it that no player typed.
class KanjiLeft : public SpeechListener {
  public:
    void heard(const Utterance& utterance) override {
        // A key echoed alone is its own form: a kanji typed into a name is said as typed.
        if (chars_of(utterance_utf8(utterance)).size() == 1) return;
        run_.push_back(voice_.voice_text(utterance_utf8(utterance)));
    }

    // The run is over: its players' names are known now; those of the pool and the default
    // ones have readings, the rest are the players' own.
    void end_run(const std::string& what) {
        std::u32string typed;
        std::vector<std::string> names = {sjis_to_utf8(game.solo.name)};
        for (const Player& p : game.players) names.push_back(sjis_to_utf8(p.name));
        std::set<std::string> pool;
        for (const char* name : random_name_pool) pool.insert(sjis_to_utf8(name));
        for (const std::string& name : names)
            if (!pool.count(name) && voice_.voice_text(name) == name) typed += chars_of(name);
        for (const std::string& text : run_)
            for (char32_t ch : chars_of(text))
                if (is_kanji(ch) && typed.find(ch) == std::u32string::npos)
                    left.insert(what + ": " + text);
        run_.clear();
    }

    std::set<std::string> left;

  private:
    SpeechService voice_;
    std::vector<std::string> run_;
};

std::string listed(const std::set<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) list += "\n  " + text;
    return list;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void play_script(const std::string& script) {
    Bench().play(script);
}

TEST(SpeechKana, NoKanjiIsLeftForTheVoiceInAnyGameOfTheCorpusOrTheSuite) {
    ASSERT_NE(find_text_form("kana"), nullptr);
    KanjiLeft kanji;
    SpeechSubscription hearing(&kanji);
    ASSERT_TRUE(enter_scratch_folder());
    int games = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(Q7_SOURCE_DIR) + "/fuzz/corpus")) {
        const std::string bytes = file_bytes(entry.path());
        run_game_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        kanji.end_run(entry.path().filename().string());
        ++games;
    }
    leave_scratch_folder();
    EXPECT_GT(games, 0) << "no corpus";

    // The suite's q7-sim scripts (a goal reached among them), and the ways no script takes.
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(Q7_SOURCE_DIR) + "/tests/web/sims"))
        scripts.push_back({entry.path().filename().string(), file_bytes(entry.path())});
    const std::string round = "key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\n";
    scripts.push_back({"usage", "args ?\n"});
    std::string pool = "args 8\nkey ENTER\n";
    for (int player = 2; player <= 8; ++player) pool += "key SPACE\nkey ENTER\n";
    scripts.push_back({"names drawn from the pool", pool + "key ENTER\n"});
    scripts.push_back({"panic page, refusal, quit",
                       "key HELP\nkey 7\nkey HELP\nkey ENTER\nkey ENTER\nkey ESC\nkey SPACE\n"
                       "wait 1500\nkey SPACE\nwait 20000\nkey HELP\nkey HELP\nkey ESC\nkey ENTER\n"});
    scripts.push_back({"named players, broke", "args 太郎 花子\n" + round + round + round + round +
                                                    round + round + round + round + round + round +
                                                    "key ESC\nkey ENTER\n"});
    for (const auto& [what, script] : scripts) {
        SCOPED_TRACE(what);
        play_script(script);
        kanji.end_run(what);
    }
    EXPECT_TRUE(kanji.left.empty()) << "kanji left for the voice:" << listed(kanji.left);
}

TEST(SpeechKana, APoolNameIsReadAndATypedNameStaysAsItWasWritten) {
    SpeechService voice;
    const std::pair<const char*, const char*> cases[] = {
        {"蝸牛のろ助さん なん番に賭けますか", "かたつむりのろすけさん なんばんに かけますか"},
        {"太郎さん なん番に賭けますか", "太郎さん なんばんに かけますか"},
        {"結果は 15 です。 残念でしたねえ！ 900円になってしまいました。 ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ",
         "けっかは 15 です。 ざんねんでしたねえ！ 900えんに なってしまいました。 "
         "サイチョーセン=リターン"},
        {"持ち金 1000円 5に 100円賭けてスタート", "もちきん 1000えん 5に 100えん かけて スタート"},
    };
    for (const auto& [shown, said] : cases) EXPECT_EQ(voice.voice_text(shown), said) << shown;
}

} // namespace
