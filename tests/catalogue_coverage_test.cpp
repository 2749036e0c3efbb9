// Every text a game says, and every text of the key to its screen, has its English: the fuzz
// corpus's games and the scripted runs of the game's ways (usage, registration, the quit
// question, the panic page, the start prompt's refusal) played with the catalogue listening.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "base/state.h"
#include "fuzz/game_run.h"
#include "game/start.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/catalogue/screen_key.h"
#include "hosts/headless/headless.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "platform/speech.h"
#include "tests/bench.h"

namespace {

// What the catalogue lacked, in the games heard so far.
class Lacking : public SpeechListener {
  public:
    Lacking() : form_(find_text_form("en")) {}

    void heard(const Utterance& utterance) override {
        if (!form_) return;
        const std::string text = utterance_utf8(utterance);
        if (!form_of_text(*form_, text).complete) texts.insert("said: " + text);
        // The key reads the game's screen: the banner on row 1 says it is the game's.
        if (!game_screen_shown()) return;
        for (const KeyLine& line : screen_key(console(), *form_))
            if (!line.complete) texts.insert("key: " + line.shown);
    }

    static bool game_screen_shown() {
        std::string row;
        for (int column = 1; column <= 20; ++column) {
            const Cell& cell = cell_at(column, 1);
            if (cell.part != CELL_RIGHT) row += utf8_encode(cell_glyph(cell));
        }
        return row.find("ルーレットゲーム") != std::string::npos;
    }

    std::set<std::string> texts;

  private:
    const TextForm* form_;
};

std::string lacking_list(const std::set<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) list += "\n  " + text;
    return list;
}

TEST(CatalogueCoverage, EveryGameOfTheFuzzCorpusIsInEnglish) {
    ASSERT_NE(find_text_form("en"), nullptr);
    ASSERT_TRUE(enter_scratch_folder());
    Lacking lacking;
    SpeechSubscription subscription(&lacking);
    int games = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(Q7_SOURCE_DIR) + "/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        run_game_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++games;
    }
    leave_scratch_folder();
    EXPECT_GT(games, 0) << "no corpus";
    EXPECT_TRUE(lacking.texts.empty())
        << "the English catalogue lacks:" << lacking_list(lacking.texts);
}

TEST(CatalogueCoverage, EveryWayOfTheGameIsInEnglish) {
    const std::string round = "key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\n";
    const std::string scripts[] = {
        "args ?\n",
        // Registration of three, each prompt, then a round, the retry and the quit question.
        "args 3\ntype たろう\nkey ENTER\nkey ENTER\nkey ENTER\nkey a\nkey ENTER\nkey ENTER\n"
        "key 5\nkey ENTER\nkey 1\nkey 0\nkey ENTER\nkey ENTER\nkey PERIOD\nkey SPACE\n"
        "wait 1500\nkey SPACE\nwait 20000\nkey ESC\nkey SPACE\nkey ESC\nkey ENTER\n",
        // The panic page from the number prompt and from the retry prompt; ESC at the start.
        "key HELP\nkey 7\nkey HELP\nkey ENTER\nkey ENTER\nkey ESC\nkey SPACE\nwait 1500\n"
        "key SPACE\nwait 20000\nkey HELP\nkey HELP\nkey ESC\nkey ENTER\n",
        // Names given, every stake taken, several rounds until the money goes.
        "args 太郎 花子\n" + round + round + round + "key ESC\nkey ENTER\n",
    };
    Lacking lacking;
    SpeechSubscription subscription(&lacking);
    for (const std::string& script : scripts) Bench().play(script);
    EXPECT_TRUE(lacking.texts.empty())
        << "the English catalogue lacks:" << lacking_list(lacking.texts);
}

} // namespace
