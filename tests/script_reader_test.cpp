// Scripts and recordings read a line at a time: the limits of a line, waits of any length, the
// messages that quote a line, and a file read as the game goes giving the very keys of the
// text read whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/headless/script_reader.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "tests/goals_folder.h"

namespace {

TEST(ScriptReader, ALineIsRefusedByItsNumberAndQuotedFitForATerminal) {
    struct Case {
        const char* what;
        std::string text;
        std::string error; // empty: read
    };
    const std::string long_type = "type " + std::string(SCRIPT_LINE_MAX - 5, '7');
    const Case cases[] = {
        {"the longest line", long_type + "\n", ""},
        {"a byte longer", "key 5\n" + long_type + "7\n",
         "script line 2: longer than the 4096 bytes a line may hold: type " +
             std::string(115, '7') + "..."},
        {"a terminal's title and a cleared screen", "key \x1b]0;pwned\x07\x1b[2J\n",
         "script line 1: unknown key: key \\x1b]0;pwned\\x07\\x1b[2J"},
        {"C1 and bytes of no character",
         "\xc2\x9b"
         "2J \x9b\xff\n",
         "script line 1: unknown item: \\xc2\\x9b2J \\x9b\\xff"},
        {"the last C1 escaped, the character after it kept", "\xc2\x9f\xc2\xa0\n",
         "script line 1: unknown item: \\xc2\\x9f\xc2\xa0"},
        {"a backslash, shown doubled", "key a\\b\n", "script line 1: unknown key: key a\\\\b"},
        {"a line quoted at its length", "wait " + std::string(300, '9') + "\n",
         "script line 1: wait needs milliseconds: wait " + std::string(115, '9') + "..."},
        // A wait is digits alone.
        {"a wait with a plus", "wait +5\n", "script line 1: wait needs milliseconds: wait +5"},
        {"a wait with a minus", "wait -0\n", "script line 1: wait needs milliseconds: wait -0"},
        {"a wait after two blanks", "wait  5\n", "script line 1: wait needs milliseconds: wait  5"},
        {"a wait of hex", "wait 0x10\n", "script line 1: wait needs milliseconds: wait 0x10"},
        {"a wait of a day", "wait 86400000\n", ""},
        {"a wait past a day", "wait 86400001\n",
         "script line 1: wait needs milliseconds: wait 86400001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessHost host(0);
        std::string error;
        EXPECT_EQ(load_script(c.text, host, error), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
}

// A clock's zone is looked up in the zone folder and nowhere else: a name that could be read
// as a file of its own (the C library's ":FILE", a path from the root or up a folder) or as a
// rule is refused by its line before anything is opened.
TEST(ScriptReader, AClockNamesAZoneOnlyAsTheZoneDatabaseDoes) {
    struct Case {
        const char* zone;
        bool read;
    };
    const Case cases[] = {
        {"Asia/Tokyo", true},
        {"America/Argentina/ComodRivadavia", true},
        {"Etc/GMT+9", true},
        {"Etc/GMT-14", true},
        {"UTC", true},
        {"EST5EDT", true},
        {"Nowhere/Atlantis", true}, // a name of the form, known or not: replayed at its offset
        {":/dev/tty", false},
        {":/etc/passwd", false},
        {":Asia/Tokyo", false},
        {"/etc/passwd", false},
        {"../../../etc/passwd", false},
        {"Asia/../../../../etc/passwd", false},
        {"Asia//Tokyo", false},
        {"Asia/Tokyo/", false},
        {"./Asia/Tokyo", false},
        {"Asia/.hidden", false},
        {"-Asia/Tokyo", false},
        {"Asia/-Tokyo", false},
        {"9Asia/Tokyo", false},
        {"<+09>-9", false},
        {"EST5EDT,M3.2.0,M11.1.0", false},
        {"Asia/Tokyo zone", false},
        {"Asia/Tok\x1byo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const std::string clock = std::string("clock 2000-01-01 00:00:00 +0000 ") + c.zone;
        HeadlessHost host(0);
        ScriptSetup setup;
        std::string error;
        const bool read =
            load_script("# by hand\n" + clock + "\nargs 2\n", host, error, nullptr, &setup);
        EXPECT_EQ(read, c.read) << error;
        if (c.read) {
            EXPECT_EQ(setup.zone, c.zone);
        } else {
            EXPECT_EQ(error, "script line 2: a clock's zone is named as the time-zone database "
                             "names one, such as Asia/Tokyo: " +
                                 printable(clock));
        }
    }
    EXPECT_FALSE(safe_zone_name(std::string(ZONE_NAME_MAX - 4, 'A') + "/Tokyo"));
}

// The recorder writes a day a line; a game left for weeks is as many lines, read back whole.
TEST(ScriptReader, WaitsOfAnyLengthAddUpWhole) {
    std::string text;
    for (int day = 0; day < 20; ++day) text += "wait 86400000\n";
    text += "wait 7\nkey 5\nwait 86400000\nwait 86400000\n";
    HeadlessHost host(0);
    std::string error;
    ASSERT_TRUE(load_script(text, host, error)) << error;
    const std::vector<ScriptKey> keys = keys_handed_over(host);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wait_ms, 20LL * 86'400'000 + 7);
}

// The same text from a file, a pipe or a string: the same keys, or the same refusal, with the
// file named; what is no plain file is refused without being read.
TEST(ScriptReader, AFileReadAsTheGameGoesGivesTheKeysOfTheTextReadWhole) {
    GameFolder folder;
    std::string text = "# recorded by hand\nclock 2024-05-06 07:08:09 +0900 Asia/Tokyo\nargs 2\n";
    for (int i = 0; i < 3000; ++i)
        text += "wait " + std::to_string(i) + "\ntype 7あ\nscreen\nkey F3\n";
    text += "wait 999\n";
    write_bytes("script.txt", text);

    HeadlessHost whole(0);
    ScriptSetup setup;
    std::string error;
    ASSERT_TRUE(load_script(text, whole, error, nullptr, &setup)) << error;
    const std::vector<ScriptKey> expected = keys_handed_over(whole);

    ScriptFile file;
    ASSERT_TRUE(file.open("script.txt", ScriptFile::SCRIPT, error)) << error;
    EXPECT_EQ(file.setup().zone, "Asia/Tokyo");
    EXPECT_EQ(file.setup().args, std::vector<std::string>{"2"});
    HeadlessHost streamed(0);
    file.feed(streamed);
    const std::vector<ScriptKey> keys = keys_handed_over(streamed);
    EXPECT_EQ(file.error(), "");
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].bytes, expected[i].bytes);
        EXPECT_EQ(keys[i].pc_key, expected[i].pc_key);
        EXPECT_EQ(keys[i].wait_ms, expected[i].wait_ms);
        EXPECT_EQ(keys[i].screen_before, expected[i].screen_before);
    }

    // A line wrong far into the file is said before the game starts, with the file's name.
    write_bytes("late.txt", text + "key PLONK\n");
    ScriptFile late;
    EXPECT_FALSE(late.open("late.txt", ScriptFile::SCRIPT, error));
    EXPECT_EQ(error, "late.txt: script line 12005: unknown key: key PLONK");

    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ScriptFile fifo;
    EXPECT_FALSE(fifo.open("fifo", ScriptFile::RECORDING, error));
    EXPECT_EQ(error, "cannot read the recording fifo: is a FIFO");
    ScriptFile plain;
    EXPECT_FALSE(plain.open("script.txt", ScriptFile::RECORDING, error));
    EXPECT_EQ(error, "script.txt is not a recording: its first line is not '# recorded by q7 "
                     "VERSION'");
}

// Standard input that is a pipe is kept aside and read twice all the same; a pipe that never
// ends is refused once it holds more than a script may, not copied until the disk is full.
TEST(ScriptReader, AScriptOnAPipeIsReadAsAFileIsUpToItsMost) {
    struct Case {
        const char* what;
        std::string text;
        bool endless;
        std::string error; // empty: read
    };
    const Case cases[] = {
        {"a script", "type 12\nwait 5\nkey ENTER\n", false, ""},
        {"a pipe that never ends", "key ENTER\n", true,
         "standard input holds more than the 64 MiB a script from a pipe may hold: give a "
         "longer one as --script FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        // The writer stops when the reader closes its end (EPIPE; SIGPIPE is held in it).
        std::thread writer([&c, out = pipe_ends[1]] {
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            std::string block;
            while (block.size() < 65536) block += c.text;
            do {
                if (write(out, block.data(), block.size()) < 0) break;
            } while (c.endless);
            close(out);
        });
        const int saved = dup(STDIN_FILENO);
        dup2(pipe_ends[0], STDIN_FILENO);
        close(pipe_ends[0]);
        ScriptFile file;
        std::string error;
        const bool opened = file.open("", ScriptFile::SCRIPT, error);
        dup2(saved, STDIN_FILENO);
        close(saved);
        writer.join();
        EXPECT_EQ(opened, c.error.empty());
        EXPECT_EQ(error, c.error);
        if (!opened) continue;
        HeadlessHost host(0);
        file.feed(host);
        const std::vector<ScriptKey> keys = keys_handed_over(host);
        ASSERT_GE(keys.size(), 3u);
        EXPECT_EQ(keys[1].bytes, "2");
        EXPECT_EQ(keys[2].bytes, "\r");
        EXPECT_EQ(keys[2].wait_ms, 5);
    }
}

} // namespace
