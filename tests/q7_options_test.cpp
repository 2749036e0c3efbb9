// q7's own options, before the game's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/q7_options.h"
#include "q7_version.h"

namespace {

// Every test here hands a list of command-line words to parse, which runs the real option reader
// on them and brings back its verdict, the options it filled in and its error text as one Parsed.
// A test checks ok first, printing error when a good line is refused, and only then looks at
// single options. The first two tests are tables of cases, one for lines that must be accepted and
// one for lines that must be refused; the later ones cover files, parties, help and version. No
// state passes from one parse to the next.
struct Parsed {
    bool ok;
    Q7Options options;
    std::string error;
};

// Takes the words by value because it puts "q7" in front as the program's name, which argv[0]
// holds on a real command line. The count passed includes that word, and no null pointer follows
// the last one, so the reader has to go by the count.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "q7");
    std::vector<const char*> argv;
    // The loop variable must stay a reference: argv keeps pointers into the strings of words, and
    // a copy would be gone after each turn. For the same reason words may not change from here
    // until the reader returns.
    for (const std::string& w : words) argv.push_back(w.c_str());
    Parsed p;
    p.ok = read_q7_options(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

using Words = std::vector<std::string>;

TEST(Q7Options, OptionsComeFirstAndTheRestIsTheGames) {
    struct Case {
        Words words;
        bool window, aspect;
        Words game;
    };
    // Only the first "--" is used up: "--window", "--", "--", "x" sets window and leaves "--" and
    // "x" to the game.
    const Case cases[] = {
        {{}, false, false, {}},
        {{"3"}, false, false, {"3"}},
        {{"?"}, false, false, {"?"}},
        {{"--window", "たろう", "はなこ"}, true, false, {"たろう", "はなこ"}},
        {{"--window", "--aspect", "2"}, true, true, {"2"}},
        // "--" ends the options: a player may be called like one.
        {{"--", "--window"}, false, false, {"--window"}},
        {{"--window", "--", "--", "x"}, true, false, {"--", "x"}},
        // The first game argument ends the options: what follows is the game's too.
        {{"taro", "--window"}, false, false, {"taro", "--window"}},
        // A single dash is no option: a name may begin with one.
        {{"-", "-x"}, false, false, {"-", "-x"}},
        {{"--window", ""}, true, false, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        Parsed p = parse(c.words);
        // A refused line ends the whole test here, since its options would mean nothing; the
        // checks below let the remaining cases run.
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.window, c.window);
        EXPECT_EQ(p.options.aspect, c.aspect);
        EXPECT_EQ(p.options.game_arguments, c.game);
        // Holds for "?" as well: that word goes to the game and does not ask for q7's own help.
        EXPECT_FALSE(p.options.help);
        EXPECT_FALSE(p.options.version);
    }
}

TEST(Q7Options, BadOptionsAreNamed) {
    struct Case {
        Words words;
        // A part of the message is enough, so the wording around it can change without touching
        // the table.
        std::string in_error;
    };
    // The speeds 0.0099 and 1000.01 lie just outside the range. In the quoting cases a control
    // byte becomes a visible \x1b or \x07, and a backslash is doubled so that typed text cannot
    // pass for such an escape. With "=\x9b" the unknown option is named without its value, while
    // the suggested "q7 -- " line repeats the whole word.
    const Case cases[] = {
        {{"--windwo"}, "unknown option --windwo"},
        {{"--window", "--colour", "1"}, "unknown option --colour"},
        {{"--window=yes"}, "--window takes no value"},
        {{"--unknown=3"}, "unknown option --unknown"},
        // Recording and replaying: one at a time, and a replay's game is the recording's.
        {{"--record"}, "--record needs FILE"},
        {{"--record="}, "needs the name of the file"},
        {{"--record", "a.q7rec", "--replay", "b.q7rec"}, "do not go together"},
        {{"--replay", "b.q7rec", "たろう"}, "takes the game's arguments from the recording"},
        {{"--speed", "2"}, "--speed goes with --replay"},
        {{"--replay", "b.q7rec", "--speed", "0"}, "a number from 0.01 to 1000, not '0'"},
        {{"--replay", "b.q7rec", "--speed", "0.0099"}, "not '0.0099'"},
        {{"--replay", "b.q7rec", "--speed", "1000.01"}, "not '1000.01'"},
        {{"--replay", "b.q7rec", "--speed", "fast"}, "not 'fast'"},
        {{"--replay", "b.q7rec", "--speed=1e9"}, "not '1e9'"},
        // The user's bytes quoted as q7-sim quotes them, fit for the terminal that shows them.
        {{"--x\x1b[2J\a"},
         "unknown option --x\\x1b[2J\\x07 (q7 --help lists them; q7 -- "
         "--x\\x1b[2J\\x07 gives it"},
        {{"--x\x1b[2J=\x9b"},
         "unknown option --x\\x1b[2J (q7 --help lists them; q7 -- "
         "--x\\x1b[2J=\\x9b gives it"},
        {{"--replay", "b.q7rec", "--speed=\x1b[2J"}, "not '\\x1b[2J'"},
        {{"--replay", "b.q7rec", "--speed", "1\\2"}, "not '1\\\\2'"},
        // A party: its port only as --party=PORT, its address and keys only with it.
        {{"--party=0"}, "a port from 1 to 65535, not '0'"},
        {{"--party=65536"}, "not '65536'"},
        {{"--party=-80"}, "not '-80'"},
        {{"--party=80x"}, "not '80x'"},
        {{"--party-address", "0.0.0.0"}, "go with --party"},
        {{"--party-keys=shared"}, "go with --party"},
        {{"--party", "--party-keys=everyone"}, "'turns' or 'shared', not 'everyone'"},
        {{"--party", "--replay", "b.q7rec"}, "--party and --replay do not go together"},
        // Resuming: the recording's own game, alone.
        {{"--resume", "--record", "a.q7rec"}, "--resume and --record do not go together"},
        {{"--resume", "--replay", "b.q7rec"}, "--resume and --replay do not go together"},
        {{"--resume", "a.q7rec", "たろう"}, "--resume takes one recording at most"},
        {{"--resume", "--speed", "2"}, "--speed goes with --replay"},
        {{"--resume=a.q7rec", "b.q7rec"}, "--resume takes one recording at most"},
        {{"--resume", "--resume"}, "--resume: is given twice"},
        {{"--resume", "--party"}, "--resume and --party do not go together"},
        {{"--resume", "--join", "127.0.0.1:80"}, "--resume and --join do not go together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        Parsed p = parse(c.words);
        EXPECT_FALSE(p.ok);
        EXPECT_NE(p.error.find(c.in_error), std::string::npos) << p.error;
        // Runs over every message in the table, so a line feed inside one fails too. The cast
        // matters where char is signed: bytes from 0x80 up would be negative there and count as
        // below 0x20.
        for (char byte : p.error)
            EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f)
                << "a control byte in: " << p.error;
    }
}

TEST(Q7Options, RecordAndReplayTakeTheirFiles) {
    Parsed record = parse({"--record", "game.q7rec", "たろう"});
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.options.record_path, "game.q7rec");
    EXPECT_EQ(record.options.game_arguments, Words{"たろう"});
    // The bounds themselves are speeds.
    for (const char* speed : {"0.01", "1000"}) {
        // These are the accepted ends of the range whose near misses are refused above.
        Parsed bound = parse({"--replay", "b.q7rec", "--speed", speed});
        ASSERT_TRUE(bound.ok) << speed << ": " << bound.error;
        EXPECT_DOUBLE_EQ(bound.options.speed, std::stod(speed));
    }
    // Both spellings in one line: the file after an equals sign, the speed as the next word.
    Parsed replay = parse({"--replay=game.q7rec", "--speed", "2.5"});
    ASSERT_TRUE(replay.ok) << replay.error;
    EXPECT_EQ(replay.options.replay_path, "game.q7rec");
    EXPECT_DOUBLE_EQ(replay.options.speed, 2.5);
    EXPECT_TRUE(replay.options.game_arguments.empty());
    // The one word after --resume names the recording; none, the last game kept.
    Parsed named = parse({"--window", "--resume", "game.q7rec"});
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_TRUE(named.options.resume && named.options.window);
    EXPECT_EQ(named.options.resume_path, "game.q7rec");
    // The recording's name was taken by --resume and must not reach the game as a player's name as
    // well.
    EXPECT_TRUE(named.options.game_arguments.empty());
    Parsed equals = parse({"--resume=game.q7rec"});
    ASSERT_TRUE(equals.ok) << equals.error;
    EXPECT_EQ(equals.options.resume_path, "game.q7rec");
    Parsed last = parse({"--resume"});
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_TRUE(last.options.resume);
    EXPECT_EQ(last.options.resume_path, "");
}

TEST(Q7Options, APartyTakesItsPortOnlyAfterAnEqualsSign) {
    Parsed plain = parse({"--party", "8080"});
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_TRUE(plain.options.party);
    // Port 0 means that none was given. It cannot be mistaken for a chosen one, because --party=0
    // is refused.
    EXPECT_EQ(plain.options.party_port, 0);
    // The value of --party is optional, so a separate word after it is the first game argument,
    // even when it looks like a port.
    EXPECT_EQ(plain.options.game_arguments, Words{"8080"});
    Parsed port = parse({"--party=8080", "--party-address", "0.0.0.0", "--party-keys=shared"});
    ASSERT_TRUE(port.ok) << port.error;
    EXPECT_EQ(port.options.party_port, 8080);
    EXPECT_EQ(port.options.party_address, "0.0.0.0");
    EXPECT_TRUE(port.options.party_keys_shared);
}

TEST(Q7Options, HelpListsEveryOptionAndVersionIsTheProjects) {
    Parsed help = parse({"--help"});
    ASSERT_TRUE(help.ok);
    EXPECT_TRUE(help.options.help);
    std::string text = q7_options_help();
    // Walks the option table itself, so a newly added option is checked without a change here.
    for (int i = 0; i < Q7_OPTION_COUNT; ++i) {
        SCOPED_TRACE(Q7_OPTIONS[i].name);
        // Each option on a line of its own, with its explanation.
        EXPECT_NE(text.find(std::string("\n  ") + Q7_OPTIONS[i].name), std::string::npos);
        // The explanation must appear exactly as the table holds it; help text that wrapped it
        // over two lines would fail.
        EXPECT_NE(text.find(Q7_OPTIONS[i].help), std::string::npos);
    }
    EXPECT_NE(text.find("q7 ?"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    // A further word after --version does not make the line an error.
    Parsed version = parse({"--version", "ignored"});
    ASSERT_TRUE(version.ok);
    EXPECT_TRUE(version.options.version);
    EXPECT_EQ(q7_version_text(), std::string("q7 ") + Q7_VERSION + "\n");
}

} // namespace
