// Reading proof files back: every file the game writes is genuine, any changed one is not.
#include "tests/bench.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include "base/state.h"
#include "goals/goals.h"
#include "goals/proof.h"
#include "goals/proof_check.h"
#include "tests/goals_folder.h"

namespace {

std::string sj(const char* utf8) {
    return utf8_to_sjis(utf8);
}

// ANONYMOUS and NAMED go through the solo award, with a null name or a real one, and SEVERAL
// through the award to one player of many. In test traces the values print as 0, 1 and 2.
enum Kind { ANONYMOUS, NAMED, SEVERAL };

// Writes the proof of `tier` for the kind of game, and gives back its file name.
std::string write_proof(Kind kind, int tier, const std::string& name, const char* clock) {
    // The game state is global and this runs many times within one test, so each proof starts from
    // a fresh state.
    game = GameState{};
    // Three times the threshold keeps the amount clear of the goal while its digits stay easy to
    // find: for tier 2 it is 24000000000, which a later case cuts to a tenth to fall below
    // 8000000000.
    const double amount = goal_threshold(tier) * 3;
    Bench bench(clock);
    bench.run([&] {
        if (kind == SEVERAL) {
            game.player_count = 8;
            game.current_player = 2; // the file is named for the player awarded, not for this
            award_player_goal(tier, 6, amount, name.c_str());
        } else {
            game.player_count = kind == NAMED ? 1 : 0;
            // The proof records the difference of the two numbers: with amount + 100 and 100, it
            // must read back as exactly `amount`.
            award_solo_goal(tier, amount + 100, 100, kind == NAMED ? name.c_str() : nullptr);
        }
    });
    // Both tables are indexed by tier - 1, so `tier` must be 1 to 3. The p6 names go with the
    // player number 6 passed to the award above.
    const char* const solo_files[] = {"8m_clear.txt", "q7_clear.txt", "8t_clear.txt"};
    const char* const player_files[] = {"p6_8mclr.txt", "p6_q7clr.txt", "p6_8tclr.txt"};
    return kind == SEVERAL ? player_files[tier - 1] : solo_files[tier - 1];
}

TEST(ProofCheck, EveryFileTheGameWritesIsGenuine) {
    GameFolder folder;
    // ﾓ and ﾖ turn into a line feed and a carriage return once encoded.
    const std::string names[] = {sj("ＡＢＣＤＥＦＧＨ"), sj("ﾓﾖﾓ"), "x", ""};
    const char* const clocks[] = {"2024-05-06 07:08:09", "1999-12-31 23:59:59"};
    for (const char* clock : clocks) {
        for (int tier = 1; tier <= 3; ++tier) {
            for (Kind kind : {ANONYMOUS, NAMED, SEVERAL}) {
                for (const std::string& name : names) {
                    SCOPED_TRACE(testing::Message() << clock << " tier " << tier << " kind " << kind
                                                    << " name " << sjis_to_utf8(name));
                    // File names depend only on the kind and tier, and ANONYMOUS and NAMED even
                    // share one, so each proof is read back before the next is written.
                    const std::string file = write_proof(kind, tier, name, clock);
                    const ProofReading r = check_proof(file_bytes(file), file);
                    EXPECT_TRUE(r.genuine) << r.why;
                    EXPECT_EQ(r.tier, tier);
                    EXPECT_EQ(r.several, kind == SEVERAL);
                    // An anonymous proof is written without the loop's name, so there is nothing
                    // to compare it with.
                    if (kind != ANONYMOUS) {
                        EXPECT_EQ(r.name, name);
                    }
                    EXPECT_EQ(r.amount, goal_threshold(tier) * 3);
                }
            }
        }
    }
}

// A byte string with `from` replaced by `to` once.
std::string changed(std::string bytes, const std::string& from, const std::string& to) {
    const std::size_t at = bytes.find(from);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A pattern that is
    // not there fails the test and gives the bytes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

TEST(ProofCheck, AChangedFileIsRefusedAndSaysWhy) {
    GameFolder folder;
    const std::string file = write_proof(SEVERAL, 2, sj("ﾓﾓｺ"), "2024-05-06 07:08:09");
    const std::string good = file_bytes(file);
    // Were the untouched file refused, the refusals below would prove nothing about the changes.
    ASSERT_TRUE(check_proof(good, file).genuine);
    // Finds the start of the third line: past the first CR LF, then past the second. Without the
    // inner + 2 the search would find the first pair again.
    const std::size_t stamp_at = good.find("\r\n", good.find("\r\n") + 2) + 2;
    std::string other_byte = good;
    // The altered byte still leaves a line that decodes, so the refusal expected is a mismatch
    // with the date line, not a missing stamp.
    other_byte[stamp_at + 9] = static_cast<char>(other_byte[stamp_at + 9] + 1);
    std::string lower_letter = good;
    // A lower-case letter is outside what a stamp line may hold, so the whole line no longer
    // counts as one.
    lower_letter[stamp_at] = 'a';
    // `why` is only looked for within the described line, so a case may give just the telling part
    // of the reason.
    struct Case {
        const char* what;
        std::string bytes;
        std::string file_name;
        const char* why;
    } cases[] = {
        {"a digit of the date", changed(good, "07:08:09", "07:08:19"), file,
         "the stamp says 2024-05-06 07:08:09, the date line 2024-05-06 07:08:19"},
        {"a digit of the year", changed(good, "2024/", "2025/"), file, "the stamp says"},
        {"the name", changed(good, sj("ﾓﾓｺさん"), sj("ﾓﾓｶさん")), file,
         "the stamp is for ﾓﾓｺ, the achievement line for ﾓﾓｶ"},
        {"the goal", changed(good, sj("８０億"), sj("８兆")), file,
         "the stamp is for Q7, the achievement line for 8T"},
        {"the amount below the goal", changed(good, "24000000000", "2400000000"), file,
         "below the goal"},
        {"a stamp byte", other_byte, file, "the stamp says"},
        {"a letter", lower_letter, file, "no encoded stamp line"},
        {"the last line end", good.substr(0, good.size() - 2), file, "no encoded stamp line"},
        {"a file of one player's name", good, "8m_clear.txt", "the file name is for 8M"},
        {"no date line", good.substr(2), file, "no date line"},
        {"an empty file", "", file, "no date line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProofReading r = check_proof(c.bytes, c.file_name);
        EXPECT_FALSE(r.genuine);
        const std::string line = describe_proof(c.file_name, r);
        EXPECT_NE(line.find(": NOT genuine: "), std::string::npos) << line;
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
    }
}

TEST(ProofCheck, ANameNeverReachesTheTerminalAsControlBytes) {
    GameFolder folder;
    const std::string file = write_proof(SEVERAL, 1, "\x1b[2J", "2024-05-06 07:08:09");
    const ProofReading r = check_proof(file_bytes(file), file);
    EXPECT_TRUE(r.genuine) << r.why;
    // The escape byte becomes a question mark and the printable rest stays. The proof is still
    // genuine: only its display is altered.
    EXPECT_EQ(describe_proof(file, r), "p6_8mclr.txt: genuine, 8M 2024-05-06 07:08:09 ?[2J");
    // A file's name in UTF-8 with C1's CSI, and one with a byte an 8-bit terminal takes for it.
    ProofReading refused;
    refused.why = "cannot be read";
    // The literal is split because a hex escape takes every hex digit after it, so the 2 would
    // join \x9b. The two-byte C1 character gives one question mark, the stray bytes 9B and FF one
    // each, and the valid é is kept.
    EXPECT_EQ(describe_proof("a\xc2\x9b"
                             "2Jb\x9b"
                             "2J\xffé.txt",
                             refused),
              "a?2Jb?2J?é.txt: NOT genuine: cannot be read");
}

struct ToolRun {
    int status;
    std::string output;
};

// The arguments reach the shell unquoted, so a caller can pass several files or a redirection.
// Error output is merged in, so it counts in the comparisons too.
ToolRun run_tool(const std::string& arguments) {
    const std::string command = std::string(Q7_BINARY_DIR) + "/q7-proof " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // A status of -1 means the tool could not be started or did not exit normally, and so matches
    // neither 0 nor 1.
    ToolRun run{-1, ""};
    if (!pipe) return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // The output is read to its end first, so the tool can't stall on a full pipe. pclose gives a
    // wait status, from which the exit code must be extracted.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ProofCheck, TheToolSaysOneLineAFileAndFailsWhenOneIsNotGenuine) {
    GameFolder folder;
    write_proof(ANONYMOUS, 1, "", "2024-05-06 07:08:09");
    write_proof(SEVERAL, 2, sj("ﾓﾓｺ"), "2024-05-06 07:08:09");
    // Only the date line moves from May to June; the encoded stamp still says May, which is the
    // contradiction the tool must report.
    write_bytes("changed.txt", changed(file_bytes("8m_clear.txt"), "/05/", "/06/"));

    const ToolRun genuine = run_tool("8m_clear.txt p6_q7clr.txt");
    EXPECT_EQ(genuine.status, 0);
    EXPECT_EQ(genuine.output, "8m_clear.txt: genuine, 8M 2024-05-06 07:08:09\n"
                              "p6_q7clr.txt: genuine, Q7 2024-05-06 07:08:09 ﾓﾓｺ\n");

    // The bad files come after a good one and the last does not exist: each still gets its line,
    // in argument order, and one failure is enough for status 1.
    const ToolRun mixed = run_tool("8m_clear.txt changed.txt missing.txt");
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.output,
              "8m_clear.txt: genuine, 8M 2024-05-06 07:08:09\n"
              "changed.txt: NOT genuine: the stamp says 2024-05-06 07:08:09, the date line "
              "2024-06-06 07:08:09\n"
              "missing.txt: NOT genuine: cannot be read\n");

    EXPECT_EQ(run_tool("").status, 1);
}

// What is not a regular file is refused at once, never waited on: a FIFO nobody writes to, an
// endless standard input, a folder; a file too long to be a proof is read no further.
TEST(ProofCheck, TheToolRefusesWhatIsNoRegularFileWithoutWaiting) {
    GameFolder folder;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("folder");
    // One byte over 1 MiB, 1048577 in all.
    write_bytes("long.txt", std::string((1 << 20) + 1, 'x'));
    const ToolRun refused = run_tool("fifo folder long.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "fifo: NOT genuine: is not a regular file\n"
                              "folder: NOT genuine: is not a regular file\n"
                              "long.txt: NOT genuine: too large to be a proof file\n");
    // The shell opens the redirection, so the tool sees a device that never ends. Reading it
    // through would keep run_tool waiting forever.
    const ToolRun endless = run_tool("/dev/stdin < /dev/zero");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.output, "/dev/stdin: NOT genuine: is not a regular file\n");
}

} // namespace
