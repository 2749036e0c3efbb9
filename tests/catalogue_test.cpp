// The game's texts in English, as the catalogue maps what the stream says.
#include "tests/bench.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/state.h"
#include "game/start.h"
#include "hosts/catalogue/catalogue.h"
#include "hosts/catalogue/screen_key.h"
#include "hosts/catalogue/subtitles.h"
#include "platform/sjis.h"

namespace {

// Looks the form up on every call and returns a reference to the one find_text_form holds, so
// nothing is copied or owned here.
const TextForm& english() {
    const TextForm* form = find_text_form("en");
    if (!form) ADD_FAILURE() << "the build carries no English catalogue";
    return *form;
}

// Each row goes through form_of_text whole, and the result has to match to the character:
// readings, names, numbers and prompts are mapped one after another and joined again.
TEST(Catalogue, MapsUtterancesPieceByPiece) {
    struct Case {
        const char* what;
        const char* heard;
        const char* english;
    };
    // Order and digits may both change: the row with 1000, 7 and 100 comes out as 1,000, then 100,
    // then 7. Echoed keys and names pass through as they are, even behind a U+FFFD, and still
    // count as complete.
    const Case cases[] = {
        {"a prompt alone", "なん番に賭けますか", "Which number do you bet on?"},
        {"a reading before a prompt", "ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか",
         "Zorvane Which number do you bet on?"},
        {"a name before a prompt", "ｿﾞﾙｳﾞｪｲﾝ 太郎さん なん番に賭けますか",
         "Zorvane 太郎 Which number do you bet on?"},
        // The name takes the blank, not the reading before it.
        {"a name with a blank", "ｿﾞﾙｳﾞｪｲﾝ 山田 太郎さん なん番に賭けますか",
         "Zorvane 山田 太郎 Which number do you bet on?"},
        {"money, marked in thousands", "いくら賭けますか 持ち金は 8000000000円です",
         "How much do you stake? You have 8,000,000,000 yen"},
        {"directives reordered", "持ち金 1000円 7に 100円賭けてスタート",
         "You have 1,000 yen; 100 yen on 7, start"},
        {"three texts and a number",
         "結果は 15 です。 残念でしたねえ！ 900円になってしまいました。 ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ",
         "The result is 15. Too bad! You are down to 900 yen. Retry = Return"},
        {"a count in full-width digits", "プレイヤー３人のお名前を登録します 全角で８文字以内",
         "Registering the names of 3 players, up to 8 full-width characters each"},
        {"blanks folded away inside a text", "Ｐ３ 7 置き", "P3 bets on 7"},
        {"the ball's cell", "17", "17"},
        {"an echoed stake", "100", "100"},
        {"an echoed key", "太", "太"},
        {"half-width katakana echoed", "ｱ", "ｱ"},
        {"a name taken, after a key echoed", "� 七輪やき太", "� 七輪やき太"},
    };
    for (const Case& c : cases) {
        FormedText formed = form_of_text(english(), c.heard);
        EXPECT_EQ(formed.text, c.english) << c.what;
        // An echoed text equals its input, so comparing texts cannot tell a piece that was
        // recognised from one kept for want of English; only this flag can.
        EXPECT_TRUE(formed.complete) << c.what;
    }
}

TEST(Catalogue, KeepsWhatItLacksAndSaysSo) {
    struct Case {
        const char* heard;
        const char* formed;
    };
    // An unknown piece stays in its place while its neighbours are still mapped. One number alone
    // is complete, as 17 is above, but two in a row are not.
    const Case cases[] = {
        {"知らない文", "知らない文"},
        {"ｿﾞﾙｳﾞｪｲﾝ 知らない文 なん番に賭けますか",
         "Zorvane 知らない文 Which number do you bet on?"},
        {"12 34", "12 34"},
        // A number that the text needs in ASCII digits is not taken from full-width ones.
        {"結果は １５ です。", "結果は １５ です。"},
    };
    for (const Case& c : cases) {
        FormedText formed = form_of_text(english(), c.heard);
        EXPECT_EQ(formed.text, c.formed) << c.heard;
        EXPECT_FALSE(formed.complete) << c.heard;
    }
}

TEST(Catalogue, NamesItsFormsAndRefusesOthers) {
    // A pointer that is neither null nor a real form, and is never followed: finding null after
    // the call proves that the call wrote it.
    const TextForm* form = reinterpret_cast<const TextForm*>(1);
    std::string why;
    // True means the language is accepted, so a null form beside it is a valid answer and callers
    // must not take it for a refusal.
    EXPECT_TRUE(text_form_for_language("ja", form, why));
    EXPECT_EQ(form, nullptr) << "Japanese is the game's own texts, no form beside them";
    EXPECT_TRUE(text_form_for_language("en", form, why));
    EXPECT_EQ(form, find_text_form("en"));
    EXPECT_FALSE(text_form_for_language("xx", form, why));
    // The form still pointed at English from the call before, so a refusal has to clear it.
    EXPECT_EQ(form, nullptr);
    EXPECT_NE(why.find("ja, en"), std::string::npos) << why;
    EXPECT_FALSE(text_form_for_language("", form, why));
}

} // namespace

namespace {

// Tests write UTF-8, but an utterance carries Shift-JIS, as the game's own texts do.
Utterance heard(const char* utf8) {
    return {0, utf8_to_sjis(utf8)};
}

TEST(Subtitles, KeepThePromptAndTheBallsLatestCell) {
    Subtitles subtitles(english());
    EXPECT_FALSE(subtitles.any());
    subtitles.heard(heard("持ち金 1000円 7に 100円賭けてスタート"));
    // Each cell takes the place of the one before, so 9 and 10 are gone and the prompt above them
    // stays.
    for (const char* cell : {"9", "10", "11"}) subtitles.heard(heard(cell));
    EXPECT_EQ(subtitles.lines(80, 3),
              (std::vector<std::string>{"You have 1,000 yen; 100 yen on 7, start", "11"}));
    const auto before = subtitles.version();
    subtitles.heard(heard("結果は 11 です。"));
    EXPECT_NE(subtitles.version(), before);
    // The result does not replace the ball's cell but adds a line; with room for two, the oldest
    // line, the prompt, drops out.
    EXPECT_EQ(subtitles.lines(80, 2), (std::vector<std::string>{"11", "The result is 11."}));
    EXPECT_EQ(subtitles.lines(80, 1), (std::vector<std::string>{"The result is 11."}));
}

TEST(Subtitles, WrapAtBlanksWithinTheWidthNewestLast) {
    Subtitles subtitles(english());
    subtitles.heard(heard("終了してもよろしいですか YES＝リターン NO＝スペース ？"));
    subtitles.heard(heard("太郎さん なん番に賭けますか"));
    // Width counts columns, not characters: 太郎 takes 4, the blank 1 and "Which number do you" 19,
    // which makes 24.
    const std::vector<std::string> lines = subtitles.lines(24, 4);
    // Each line as full as its width allows: 24 columns exactly.
    EXPECT_EQ(lines, (std::vector<std::string>{"quit? YES = RETURN, NO =", "SPACE?",
                                               "太郎 Which number do you", "bet on?"}));
    for (const std::string& line : lines) EXPECT_LE(text_columns(line), 24) << line;
    // A word longer than the line is cut where the line ends.
    Subtitles names(english());
    names.heard(heard("ＡＢＣＤＥＦＧＨさん"));
    // Full-width letters take two columns each, so at most three fit in a line of six.
    for (const std::string& line : names.lines(6, 4)) EXPECT_LE(text_columns(line), 6) << line;
}

} // namespace

namespace {

// The screen at the start prompt of two named players who bet on 5 and 12.
void two_players_at_the_start_prompt() {
    Bench bench;
    // The keys end after the second player's stake, so the run stops at the start prompt with its
    // screen still in the console.
    bench.script("key 5\nkey ENTER\nkey ENTER\nkey 1\nkey 2\nkey ENTER\nkey ENTER\n");
    bench.run([] {
        game = GameState{};
        // Names given as arguments leave no registration to answer, so the first key already
        // belongs to the first player's number.
        program_start({utf8_to_sjis("太郎"), utf8_to_sjis("花子")});
    });
}

TEST(ScreenKey, ReadsTheLegendGoalsMoneyAndBetsOffTheScreen) {
    two_players_at_the_start_prompt();
    std::vector<std::string> key;
    for (const KeyLine& line : screen_key(console(), english())) {
        key.push_back(line.shown + " = " + line.formed);
        EXPECT_TRUE(line.complete) << line.shown;
    }
    const std::vector<std::string> want = {
        "８００万円以上 = 8 million yen or more",
        "ミリオネアー = Millionaire",
        "８０億円以上 = 8 billion yen or more",
        "ビリオネアー = Billionaire",
        "８兆円以上 = 8 trillion yen or more",
        "トゥラリオネアー = Trillionaire",
        "皆の持ち金 = Everyone's money",
        "終了＝ＥＳＣ = Quit = ESC",
        "的中＝１０倍 = Hit = 10 times",
        "１ずれ＝５倍 = One off = 5 times",
        "２ずれ＝２倍 = Two off = twice",
        "０＝黒穴地獄 = 0 = black hole hell",
        "Ｐ１ 5 置き = P1 bets on 5",
        "Ｐ２ 12 置き = P2 bets on 12",
    };
    // Comparing the whole list also fixes the order, the legend before the bets, and fails on a
    // line too many.
    EXPECT_EQ(key, want);
}

TEST(ScreenKey, IsAPageOfItsOwnAndLeavesTheScreenAsItWas) {
    two_players_at_the_start_prompt();
    const Console before = console();
    auto page = std::make_unique<Console>();
    key_page(console(), english(), *page);
    auto row_of = [&page](int row) {
        std::string text;
        // Rows count from 1 but cells from 0. A full-width character fills two cells, so its right
        // half is skipped or it would appear twice.
        for (const Cell& cell : page->cells[row - 1])
            if (cell.part != CELL_RIGHT) text += utf8_encode(cell_glyph(cell));
        return trimmed(text);
    };
    EXPECT_EQ(row_of(1), " Key to the screen (F12: back to the game)");
    EXPECT_EQ(row_of(3), " ８００万円以上        8 million yen or more");
    // The list starts on row 3, so the last of its 14 lines stands on row 16.
    EXPECT_EQ(row_of(16), " Ｐ２ 12 置き          P2 bets on 12");
    EXPECT_EQ(page->cells[0][1].colour, COLOUR_CYAN);
    // Index 23 is column 24, where the English begins: one blank, 14 columns of Japanese and 8
    // blanks come before it.
    EXPECT_EQ(page->cells[2][23].colour, COLOUR_YELLOW);
    EXPECT_FALSE(page->cursor_visible);
    EXPECT_TRUE(std::equal(&before.cells[0][0], &before.cells[0][0] + SCREEN_ROWS * SCREEN_COLUMNS,
                           &console().cells[0][0]));
}

} // namespace
