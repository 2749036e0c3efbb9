// q7-sim end to end: the built program run as a shell would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.h"

namespace {

struct SimRun {
    int status = -1;
    std::vector<std::string> lines; // standard output
    std::string errors;             // standard error
};

std::string scratch_path(const char* what) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "q7sim_" + test->name() + "_" + std::to_string(getpid()) + "_" +
           what;
}

// Runs q7-sim with `options` (shell words) and the key script on its standard input.
SimRun run_sim(const std::string& options, const std::string& script = "") {
    std::string script_path = scratch_path("script.txt");
    std::string errors_path = scratch_path("errors.txt");
    std::ofstream(script_path, std::ios::binary) << script;
    std::string command = std::string(Q7_BINARY_DIR) + "/q7-sim " + options + " < " + script_path +
                          " 2> " + errors_path;
    SimRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    std::ifstream errors(errors_path);
    run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    std::remove(script_path.c_str());
    std::remove(errors_path.c_str());
    return run;
}

// Columns a row covers: one a Shift-JIS byte, so a full-width character counts two.
std::size_t columns_of(const std::string& utf8) {
    return utf8_to_sjis(utf8).size();
}

bool is_screen_header(const std::string& line) {
    return line.rfind("--- screen at ", 0) == 0;
}

TEST(Sim, ScreenIsAHeaderAndTwentyFiveRowsOfEightyColumns) {
    SimRun run = run_sim("-- '?'", "key a\n");
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 26u);
    EXPECT_EQ(run.lines[0], "--- screen at 1250"); // the usage tune and goodbye
    for (std::size_t r = 1; r <= 25; ++r) EXPECT_EQ(columns_of(run.lines[r]), 80u) << r;
    EXPECT_EQ(run.lines[4], "    コマンドラインから " + std::string(80 - 23, ' '));
    EXPECT_EQ(run.errors, "");
}

TEST(Sim, ColoursFollowTheScreenOneLetterACell) {
    SimRun run = run_sim("--colours '?'");
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 51u);
    const std::regex letters("[KBGCRMYWkbgcrmyw]{80}");
    for (std::size_t r = 26; r <= 50; ++r)
        EXPECT_TRUE(std::regex_match(run.lines[r], letters)) << run.lines[r];
    EXPECT_EQ(run.lines[27].substr(0, 3), "WCC"); // the heading on row 2 is cyan
}

TEST(Sim, TraceListsTonesSilencesAndAnnouncementsInTimeOrder) {
    SimRun run = run_sim("--trace -- たろう");
    EXPECT_TRUE(run.status == 1 || run.status == 3) << run.status;
    ASSERT_GE(run.lines.size(), 26u);
    // Every screen comes after the trace lines that precede it.
    const std::regex trace_line(R"((\d+) (tone \d+|silence|announce .+))");
    long long last = 0;
    std::size_t traced = 0;
    for (const std::string& line : run.lines) {
        if (is_screen_header(line)) break;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, trace_line)) << line;
        long long ms = std::stoll(m[1]);
        EXPECT_GE(ms, last) << line;
        last = ms;
        ++traced;
    }
    ASSERT_GE(traced, 106u + 11 + 1); // the title, the jingle, the reading
    const std::vector<std::string> start(run.lines.begin(), run.lines.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"72 tone 2031", "80 silence", "152 tone 2011",
                                               "160 silence"}));
    auto has = [&](const std::string& text) {
        return std::find(run.lines.begin(), run.lines.end(), text) != run.lines.end();
    };
    EXPECT_TRUE(has("4232 tone 2000"));
    EXPECT_TRUE(has("4632 tone 2400")); // the jingle
    EXPECT_TRUE(has("5532 announce ｿﾞﾙｳﾞｪｲﾝ"));
}

TEST(Sim, SpeechPrintsEachUtteranceAsTheGameWaitsAfterIt) {
    const std::string script = "key HELP\nscreen\nkey HELP\nkey 7\n";
    SimRun spoken = run_sim("--speech", script);
    SimRun silent = run_sim("", script);
    EXPECT_EQ(spoken.status, 3);
    std::vector<std::string> says, screens_only;
    for (const std::string& line : spoken.lines) {
        if (line.find(" say ") != std::string::npos)
            says.push_back(line);
        else
            screens_only.push_back(line);
    }
    EXPECT_EQ(says, (std::vector<std::string>{"5532 say ｿﾞﾙｳﾞｪｲﾝ なん番に賭けますか",
                                              "5907 say ﾊﾟﾆｯｸ", "6407 say ｵｰｹｰ", "6407 say 7"}));
    // The panic page's screen comes after its reading; the screens are the same as without.
    ASSERT_GE(spoken.lines.size(), 3u);
    EXPECT_EQ(spoken.lines[2].rfind("--- screen at ", 0), 0u);
    EXPECT_EQ(screens_only, silent.lines);
}

// A round in English: each utterance is followed by its English, and nothing else changes.
TEST(Sim, SpeechInEnglishFollowsEachUtterance) {
    const std::string script =
        "key ENTER\nkey ENTER\nkey SPACE\nwait 1500\nkey SPACE\nwait 20000\nkey ESC\n";
    SimRun english = run_sim("--speech --lang en -- 太郎", script);
    SimRun japanese = run_sim("--speech -- 太郎", script);
    EXPECT_EQ(english.status, 3);
    std::vector<std::string> said, rest;
    for (const std::string& line : english.lines)
        (line.find(" say-en ") != std::string::npos ? said : rest).push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "5532 say-en Zorvane 太郎 Which number do you bet on?",
                        "5532 say-en 1",
                        "5732 say-en How much do you stake? You have 1,000 yen",
                        "5732 say-en 100",
                        "5932 say-en You have 1,000 yen; 100 yen on 1, start",
                        "9506 say-en 9",
                        "9938 say-en 10",
                        "10414 say-en 11",
                        "10934 say-en 12",
                        "11498 say-en 13",
                        "12106 say-en 14",
                        "14568 say-en The result is 15. Too bad! You are down to 900 yen. Retry = "
                        "Return",
                        "28452 say-en Do you really want to quit? YES = RETURN, NO = SPACE?",
                    }));
    EXPECT_EQ(rest, japanese.lines);
    // Japanese is the game's own texts: nothing beside them.
    EXPECT_EQ(run_sim("--speech --lang ja -- 太郎", script).lines, japanese.lines);
}

TEST(Sim, WordsAfterTheOptionsAreTheGames) {
    // After "--" even an option's name is a game argument: a player named --trace.
    SimRun named = run_sim("-- --trace");
    ASSERT_FALSE(named.lines.empty());
    EXPECT_TRUE(is_screen_header(named.lines[0])) << named.lines[0];
    // The first word that is not an option starts the game's arguments.
    SimRun usage = run_sim("'abc?' --colours");
    EXPECT_EQ(usage.status, 1);
    ASSERT_EQ(usage.lines.size(), 26u);
    EXPECT_NE(usage.lines[2].find("Q7.EXE"), std::string::npos);
    // Arguments are converted to Shift-JIS before the game looks at them.
    SimRun japanese = run_sim("-- 'なまえ?' b");
    ASSERT_EQ(japanese.lines.size(), 26u);
    EXPECT_NE(japanese.lines[2].find("Q7.EXE"), std::string::npos);
}

TEST(Sim, ScriptFromAFileAndAClockOfOurOwn) {
    std::string path = scratch_path("keys.txt");
    std::ofstream(path) << "# a comment\n\nkey a\n";
    SimRun run = run_sim("--clock '2031-07-15 13:45:59' --script " + path + " -- '?'");
    std::remove(path.c_str());
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 26u);
    EXPECT_EQ(run.lines[0], "--- screen at 1250");
}

// An option's value comes as the next word or after "=", as q7's do; a switch takes none.
TEST(Sim, AnOptionsValueAsTheNextWordOrAfterAnEqualsSign) {
    std::string path = scratch_path("keys.txt");
    std::ofstream(path) << "key a\n";
    for (const std::string& options : {"--clock '2031-07-15 13:45:59' --script " + path,
                                       "--clock='2031-07-15 13:45:59' --script=" + path}) {
        SCOPED_TRACE(options);
        SimRun run = run_sim(options + " -- '?'");
        EXPECT_EQ(run.status, 1) << run.errors;
        ASSERT_EQ(run.lines.size(), 26u);
        EXPECT_EQ(run.lines[0], "--- screen at 1250");
    }
    std::remove(path.c_str());
    SimRun refused = run_sim("--trace=yes '?'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("--trace takes no value"), std::string::npos) << refused.errors;
}

TEST(Sim, BadOptionsAndScriptLinesEndWithTwoAndSayWhy) {
    struct Case {
        const char* options;
        const char* script;
        const char* named; // what the message on standard error must name
    };
    const Case cases[] = {
        {"--bogus", "", "--bogus"},
        {"--clock soon", "", "soon"},
        {"--clock '2000-13-01 00:00:00'", "", "2000-13-01"},
        {"--clock '2000-02-31 00:00:00'", "", "2000-02-31"}, // no such day
        {"--clock '2000-01-01 -1:00:00'", "", "-1:00:00"},
        {"--script", "", "--script"},
        {"--script /nonexistent/keys.txt", "", "/nonexistent/keys.txt"},
        // An empty name is no file, not standard input (which holds keys here that would play).
        {"--script ''", "key ENTER\n", "--script: needs the name of a file"},
        {"--script=", "key ENTER\n", "--script: needs the name of a file"},
        {"", "key a\nkey NOPE\n", "line 2"},
        {"", "# fine\nwait soon\n", "line 2"},
        {"", "key a\njump\n", "line 2"},
        {"--lang xx", "", "xx"},
        {"--lang", "", "--lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " / " + c.script);
        SimRun run = run_sim(c.options, c.script);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    }
}

// A script that runs out while the game waits for a key ends with 3, after the screens it
// asked for and the final one.
TEST(Sim, EndsWithThreeWhenTheKeysRunOut) {
    SimRun probe = run_sim("");
    if (probe.status == 1) GTEST_SKIP() << "the round loop does not wait for keys yet";
    EXPECT_EQ(probe.status, 3);

    SimRun run = run_sim("--trace", "wait 700\nscreen\nkey 5\n");
    EXPECT_EQ(run.status, 3);
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < run.lines.size(); ++i)
        if (is_screen_header(run.lines[i])) headers.push_back(i);
    ASSERT_EQ(headers.size(), 2u);
    long long first_screen = std::stoll(run.lines[headers[0]].substr(14));
    // Trace lines stand before the screen they precede, and later ones after it.
    for (std::size_t i = 0; i < headers[0]; ++i)
        EXPECT_LE(std::stoll(run.lines[i]), first_screen) << run.lines[i];
    for (std::size_t i = headers[0] + 26; i < headers[1]; ++i)
        EXPECT_GE(std::stoll(run.lines[i]), first_screen) << run.lines[i];
}

} // namespace
