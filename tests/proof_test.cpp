// Proof files to the byte, and what the game does when one cannot be made.
#include "tests/bench.h"

#include <cstring>
#include <signal.h>
#include <sys/resource.h>

#include "base/state.h"
#include "goals/goals.h"
#include "goals/proof.h"
#include "goals/proof_check.h"
#include "tests/goals_folder.h"

namespace {

// The offset every proof file has been written with; a proof made by an earlier build has to
// keep reading, so it is spelled out here rather than taken from the game.
constexpr unsigned OFFSET = 0x37;
constexpr unsigned SEED = 4321;

std::string sj(const char* utf8) {
    return utf8_to_sjis(utf8);
}

// The encoded stamp line as it is stored: the letters replayed from the game's random stream
// seeded as the test seeded it, each stamp byte moved by the offset, every line feed CR LF.
std::string expected_stamp_line(const std::string& stamp) {
    seed_random(SEED);
    std::string line;
    for (char byte : stamp) {
        line += static_cast<char>('A' + random_below(26));
        const auto encoded = static_cast<char>((static_cast<unsigned char>(byte) + OFFSET) & 0xFF);
        line += encoded == '\n' ? std::string("\r\n") : std::string(1, encoded);
    }
    return line + "\r\n";
}

std::string expected_file(const std::string& achievement, const std::string& stamp) {
    return "  2024/05/06 07:08:09\r\n" + achievement + "\r\n" + expected_stamp_line(stamp);
}

void set_player(int k, const std::string& name, double money) {
    std::strcpy(player(k).name, name.c_str());
    player(k).money = money;
}

struct ProofFiles : ::testing::Test {
    GameFolder folder;
    Bench bench{"2024-05-06 07:08:09"};
    void SetUp() override { game = GameState{}; }
};

TEST_F(ProofFiles, AnAnonymousPlayersFirstGoal) {
    bench.run([] {
        seed_random(SEED);
        check_solo_goals(8000100, 100, nullptr);
    });
    const std::string bytes = file_bytes("8m_clear.txt");
    EXPECT_EQ(bytes, expected_file(sj("  八百万円以上達成しました。 8000000円。"),
                                   "8M-2024-05-06 07-08-09"));
    // The stamp line: 22 pairs of a capital letter and an encoded byte, then CR LF.
    const std::string line = bytes.substr(bytes.find("\r\n", bytes.find("\r\n") + 2) + 2);
    ASSERT_EQ(line.size(), 22u * 2 + 2);
    for (std::size_t i = 0; i < 44; i += 2) EXPECT_TRUE(line[i] >= 'A' && line[i] <= 'Z') << i;
    EXPECT_EQ(line.substr(44), "\r\n");
}

TEST_F(ProofFiles, ANamedPlayersNameStandsBeforeTheAchievement) {
    game.player_count = 1;
    game.solo.name = sj("ゾルヴェイン");
    game.solo.goal_tier = 1;
    bench.run([] {
        seed_random(SEED);
        check_solo_goals(8000000100.0, 100, game.solo.name.c_str());
    });
    EXPECT_EQ(file_bytes("q7_clear.txt"),
              expected_file(sj("ゾルヴェインさん  ８０億円以上達成しました。  8000000000円。"),
                            "Q7-2024-05-06 07-08-09"));
}

TEST_F(ProofFiles, PlayerThreesSecondGoalCoversTheNameAndTheLineFeed) {
    // ﾓ is 0xD3, which the offset turns into a line feed: stored as CR LF like any other.
    game.player_count = 4;
    for (int k = 1; k <= 4; ++k) set_player(k, "x", 1000);
    set_player(3, sj("ﾓﾓｺ"), 8000000000.0);
    player(3).goal_tier = 1;
    bench.run([] {
        seed_random(SEED);
        check_player_goals();
    });
    const std::string stamp = "Q7-2024-05-06 07-08-09-" + sj("ﾓﾓｺ") + "\n";
    const std::string expected =
        expected_file(sj("  ﾓﾓｺさん ８０億円以上達成しました。  8000000000円。"), stamp);
    EXPECT_EQ(file_bytes("p3_q7clr.txt"), expected);
    EXPECT_NE(expected_stamp_line(stamp).find("\r\n"), expected_stamp_line(stamp).size() - 2)
        << "the case meant to store an encoded line feed does not";
    EXPECT_EQ(folder.names(), std::set<std::string>{"p3_q7clr.txt"});
}

TEST_F(ProofFiles, AnEarlierProofIsReplacedWholeAndALinkUnderItsNameIsNotFollowed) {
    write_bytes("elsewhere.txt", "keep me");
    std::filesystem::create_symlink("elsewhere.txt", "8m_clear.txt");
    write_bytes("q7_clear.txt", std::string(1000, 'x'));
    game.solo.goal_tier = 0;
    bench.run([] {
        check_solo_goals(8000100, 100, nullptr);
        check_solo_goals(8000000100.0, 100, nullptr);
    });
    EXPECT_EQ(file_bytes("elsewhere.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink("8m_clear.txt"));
    EXPECT_TRUE(check_proof(file_bytes("8m_clear.txt"), "8m_clear.txt").genuine);
    const std::string replaced = file_bytes("q7_clear.txt");
    EXPECT_LT(replaced.size(), 200u);
    EXPECT_TRUE(check_proof(replaced, "q7_clear.txt").genuine);
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"elsewhere.txt", "8m_clear.txt", "q7_clear.txt"}));
}

// The congratulations stand in one row each: the one-player one at column 1 of row 24, the
// other at column 1 of row 2 with a name of up to 16 bytes.
TEST_F(ProofFiles, CongratulationsFitTheirRow) {
    const char* const solo[] = {
        "  おめでとうございます。八百万円以上達成できました。証拠ファイルができています。",
        "  おめでとうございます。八十億円以上達成できました。証拠ファイルができています。",
        "  おめでとうございます。八兆円以上達成できました。証拠ファイルができています。",
    };
    const char* const several[] = {
        "ＡＢＣＤＥＦＧＨさん。８００万円以上達成おめでとう。証拠ファイルができています。",
        "ＡＢＣＤＥＦＧＨさん。８０億円以上達成おめでとう。証拠ファイルができています。",
        "ＡＢＣＤＥＦＧＨさん。８兆円以上達成おめでとう。証拠ファイルができています。",
    };
    for (int tier = 1; tier <= 3; ++tier) {
        SCOPED_TRACE(tier);
        bench.run([&] { award_solo_goal(tier, 8000000000100.0, 100, nullptr); });
        EXPECT_EQ(trimmed(Bench::row(24)), solo[tier - 1]);
        EXPECT_EQ(trimmed(Bench::row(25)), "");
        bench.run(
            [&] { award_player_goal(tier, 1, 8000000000000.0, sj("ＡＢＣＤＥＦＧＨ").c_str()); });
        EXPECT_EQ(trimmed(Bench::row(2)), several[tier - 1]);
        EXPECT_EQ(trimmed(Bench::row(3)), "");
    }
}

// Ways a proof file cannot be made, each holding for root too (file permissions would not).
enum Failure {
    FOLDER_GONE,      // the current folder was removed: nothing can be created in it
    DISK_FULL,        // writing stops part way (a file size limit stands in for a full disk)
    NAME_IS_A_FOLDER, // the temporary file is written but cannot be renamed into place
};

struct FailureCase {
    const char* what;
    Failure failure;
};

// Runs `award` in the folder made unwritable the given way; an earlier proof of the same name
// stands there (a folder of that name for NAME_IS_A_FOLDER).
void award_where_it_fails(GameFolder& folder, Bench& bench, Failure failure, const char* file,
                          const std::function<void()>& award) {
    if (failure == FOLDER_GONE) std::filesystem::remove(folder.path);
    if (failure == DISK_FULL) write_bytes(file, "an earlier proof\r\n");
    if (failure == NAME_IS_A_FOLDER) std::filesystem::create_directory(file);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    if (failure == DISK_FULL) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    bench.run(award);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, SIG_DFL);
    if (failure == DISK_FULL) {
        EXPECT_EQ(file_bytes(file), "an earlier proof\r\n");
        EXPECT_EQ(folder.names(), std::set<std::string>{file}) << "no temporary file left";
    }
    if (failure == NAME_IS_A_FOLDER) {
        EXPECT_TRUE(std::filesystem::is_directory(file));
        EXPECT_TRUE(std::filesystem::is_empty(file));
        EXPECT_EQ(folder.names(), std::set<std::string>{file}) << "no temporary file left";
    }
}

const FailureCase FAILURES[] = {
    {"the folder is gone", FOLDER_GONE},
    {"the disk fills", DISK_FULL},
    {"a folder has the proof's name", NAME_IS_A_FOLDER},
};

TEST_F(ProofFiles, OnePlayerWhoseFileCannotBeMadeIsToldSo) {
    for (const FailureCase& c : FAILURES) {
        SCOPED_TRACE(c.what);
        GameFolder own;
        game = GameState{};
        award_where_it_fails(own, bench, c.failure, "8m_clear.txt",
                             [] { check_solo_goals(8000100, 100, nullptr); });
        // The celebration played all the same: the confetti, its 30 tones and the reward tune.
        EXPECT_NE(Bench::row(3).find("○"), std::string::npos);
        EXPECT_GT(Bench::tones().size(), 30u);
        EXPECT_EQ(trimmed(Bench::row(24)), "  おめでとうございます。八百万円以上達成できました。"
                                           "証拠ファイルの作成に失敗。");
        EXPECT_EQ(game.solo.goal_tier, 1);
    }
}

TEST_F(ProofFiles, APlayerWhoseFileCannotBeMadeIsToldSo) {
    for (const FailureCase& c : FAILURES) {
        SCOPED_TRACE(c.what);
        GameFolder own;
        game = GameState{};
        game.player_count = 2;
        set_player(1, "x", 1000);
        set_player(2, sj("ＡＢＣＤＥＦＧＨ"), 8000000);
        award_where_it_fails(own, bench, c.failure, "p2_8mclr.txt", [] { check_player_goals(); });
        EXPECT_EQ(Bench::tones().size(), 18u + 1) << "the whole melody";
        EXPECT_EQ(trimmed(Bench::row(2)),
                  "ＡＢＣＤＥＦＧＨさん。８００万円以上達成おめでとう。証拠ファイルの作成に失敗。");
        EXPECT_EQ(player(2).goal_tier, 1);
    }
}

} // namespace
