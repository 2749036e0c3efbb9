// Recording and replay: the script lines a recording is made of read back as what was written,
// a damaged or foreign recording is refused with its line, and a game played on a host driven
// like a real one (keys at real-time-like moments, late wake-ups, stalls) replays headless to
// the same screen, the same beeper trace and the same announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/screen_dump.h"
#include "hosts/record/recorder.h"
#include "hosts/record/recording_host.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "q7_version.h"
#include "tests/fake_live_host.h"
#include "tests/goals_folder.h"
#include "tests/spin_course.h"
#include "wheel/title.h"

namespace {

std::time_t calendar(const char* text) {
    std::time_t t = 0;
    EXPECT_TRUE(parse_calendar(text, t)) << text;
    return t;
}

// The keys a script hands over, in order.
std::vector<ScriptKey> keys_of(const std::string& script, ScriptSetup* setup = nullptr) {
    HeadlessHost host(0);
    std::string error;
    EXPECT_TRUE(load_script(script, host, error, nullptr, setup)) << error;
    std::vector<ScriptKey> keys;
    host.on_deliver = [&keys](const ScriptKey& key) { keys.push_back(key); };
    pc_reset();
    run_headless(host, [] {
        for (;;) read_key();
    });
    set_host(nullptr);
    return keys;
}

std::string header() {
    return std::string(RECORDING_MARK) + Q7_VERSION + "\nclock 2024-05-06 07:08:09 +0900\nargs\n";
}

TEST(RecordingLines, EveryKeyReadsBackAsTheKeyThatWasHandedOver) {
    std::vector<ScriptKey> handed;
    for (int pc_key = 1; pc_key <= KEY_NUMBER_COUNT; ++pc_key) {
        ScriptKey key;
        key.pc_key = pc_key;
        handed.push_back(key);
    }
    for (int byte = 0; byte < 256; ++byte) {
        ScriptKey key;
        key.bytes = std::string(1, static_cast<char>(byte));
        handed.push_back(key);
    }
    // Full-width and half-width characters, 〓, and two bytes that are no character at all.
    for (const char* bytes : {"\x82\xa0", "\x8a\xbf", "\xb1", "\x81\xac", "\x85\x40", "\xff\xff",
                              "\x1b\x48", "dir\r"}) {
        ScriptKey key;
        key.bytes = bytes;
        handed.push_back(key);
    }
    std::string script;
    for (const ScriptKey& key : handed) script += script_key_line(key) + "\n";
    // Keys read back through the PC's default definitions, so compare what each one sends.
    pc_reset();
    std::vector<std::string> sent;
    for (const ScriptKey& key : handed)
        sent.push_back(key.pc_key ? std::string(keyboard_key_sends(key.pc_key)) : key.bytes);
    std::vector<ScriptKey> back = keys_of(script);
    ASSERT_EQ(back.size(), handed.size()) << script;
    for (std::size_t i = 0; i < handed.size(); ++i) {
        SCOPED_TRACE(script_key_line(handed[i]));
        EXPECT_EQ(back[i].pc_key, handed[i].pc_key);
        if (!handed[i].pc_key) {
            EXPECT_EQ(back[i].bytes, handed[i].bytes);
        }
    }
    // Readable where a person would read them.
    EXPECT_EQ(script_key_line(handed[PC_KEY_HELP - 1]), "key HELP");
    EXPECT_EQ(script_key_line(handed[31 + ' ']), "key SPACE");
    EXPECT_EQ(script_key_line(handed[31 + '5']), "key 5");
    EXPECT_EQ(script_key_line(handed[31 + '.']), "key .");
    EXPECT_EQ(script_key_line(handed[31 + 256]), "type あ");
    EXPECT_EQ(script_key_line(handed[31 + 256 + 5]), "key 0xFFFF");
}

TEST(RecordingLines, ArgumentsAndTheClockReadBackAsWritten) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"3"},
        {"たろう", "はなこ"},
        {""},
        {"two words", " lead", "trail "},
        {"quote\"d", "back\\slash", "\"", "\\"},
        {"tab\there", "line\nfeed", "esc\x1b[31m", "del\x7f"},
        {"#not-a-comment", "?"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(script_args_line(args));
        ScriptSetup setup;
        keys_of(std::string(RECORDING_MARK) + Q7_VERSION + "\nclock 2024-05-06 07:08:09 +0900\n" +
                    script_args_line(args) + "\n",
                &setup);
        EXPECT_TRUE(setup.recording);
        EXPECT_TRUE(setup.has_args);
        EXPECT_EQ(setup.args, args);
    }
    // The clock is the same moment wherever it is read, and written back as it was read.
    ScriptSetup setup;
    keys_of(header(), &setup);
    ASSERT_TRUE(setup.has_clock && setup.has_offset);
    EXPECT_EQ(setup.offset_s, 9 * 3600);
    std::time_t utc = 0;
    bool has_offset = false;
    int offset = 0;
    ASSERT_TRUE(parse_calendar_offset("2024-05-05 22:08:09 +0000", utc, has_offset, offset));
    EXPECT_EQ(setup.clock, utc);
    ASSERT_TRUE(parse_calendar_offset("2024-05-05 17:38:09 -0430", utc, has_offset, offset));
    EXPECT_EQ(setup.clock, utc);
    EXPECT_EQ(offset, -(4 * 3600 + 30 * 60));
    const std::string written = calendar_text(setup.clock);
    ASSERT_TRUE(parse_calendar_offset(written, utc, has_offset, offset)) << written;
    EXPECT_EQ(utc, setup.clock) << written;
}

TEST(RecordingLines, ADamagedOrForeignRecordingIsRefusedWithItsLine) {
    const std::string mark(RECORDING_MARK);
    struct Case {
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {mark + "0.0.1\nclock 2024-05-06 07:08:09\nargs\n", "script line 1: recorded by q7 0.0.1"},
        {header() + "wait 100\nkey 5\nwait 12", "script line 6: the recording is cut off"},
        {header() + "wait 100\nkey 5\nkey PLONK\n", "script line 6: unknown key"},
        {header() + "wait -4\n", "script line 4: wait needs milliseconds"},
        {header() + "key 5\nclock 2024-05-06 07:08:09\n", "script line 5: clock belongs before"},
        {header() + "args 3\n", "script line 4: a second args line"},
        {mark + Q7_VERSION + "\nclock 2024-02-30 07:08:09\nargs\n", "script line 2: clock needs"},
        {mark + Q7_VERSION + "\nclock 2024-05-06 07:08:09 +2500\nargs\n", "script line 2"},
        {mark + Q7_VERSION + "\nclock 2024-05-06 07:08:09\nargs \"open\n", "without its closing"},
        {mark + Q7_VERSION + "\nclock 2024-05-06 07:08:09\nargs a\"b\n", "a quote or a backslash"},
        {mark + Q7_VERSION + "\nclock 2024-05-06 07:08:09\nargs \"\\q\"\n", "unknown escape"},
        {mark + Q7_VERSION + "\nargs\nkey 5\n", "script line 3: the recording ends before it "
                                                "sets its clock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessHost host(0);
        ScriptSetup setup;
        std::string error;
        EXPECT_FALSE(load_script(c.text, host, error, nullptr, &setup));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    // A run that could not honour a clock or arguments refuses them rather than ignore them.
    HeadlessHost host(0);
    std::string error;
    EXPECT_FALSE(load_script("clock 2024-05-06 07:08:09\nkey 5\n", host, error));
    EXPECT_NE(error.find("script line 1"), std::string::npos) << error;
    // A plain script may still end without a line feed.
    HeadlessHost plain(0);
    EXPECT_TRUE(load_script("key 5\nwait 10", plain, error)) << error;
}

// What a run leaves that a replay must give again.
struct Outcome {
    int status = 0;
    std::string screen;
    std::vector<BeeperEvent> timeline;
    std::vector<std::string> announcements;
    std::int64_t last_taken_ms = 0;
};

Outcome outcome_of(int status) {
    Outcome o;
    o.status = status;
    for (int r = 1; r <= SCREEN_ROWS; ++r) o.screen += screen_row_text(r) + "\n";
    o.timeline = beeper().timeline;
    for (const Announcement& a : console().announcements)
        o.announcements.push_back(std::to_string(a.time_ms) + " " + sjis_to_utf8(a.text));
    o.last_taken_ms = keyboard().last_taken_ms;
    return o;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where two beeper timelines part, for a person: empty when they are the same.
std::string first_difference(const std::vector<BeeperEvent>& a, const std::vector<BeeperEvent>& b) {
    auto event = [](const std::vector<BeeperEvent>& t, std::size_t i) {
        if (i >= t.size()) return std::string("(none)");
        return std::to_string(t[i].time_ms) +
               (t[i].on ? " tone " + std::to_string(t[i].hz) : " silence");
    };
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (event(a, i) != event(b, i))
            return "event " + std::to_string(i) + ": " + event(a, i) + " against " + event(b, i);
    return "";
}

// Plays `args` on a fake live host through the recording host, then the recording headless.
void record_and_replay(unsigned seed, const std::vector<std::string>& args, int keys) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameFolder folder;
    const std::filesystem::path path = folder.path / "game.q7rec";
    std::vector<std::string> sjis_args;
    for (const std::string& a : args) sjis_args.push_back(utf8_to_sjis(a));

    pc_reset();
    FakeLiveHost live(seed, keys);
    Recorder recorder;
    const std::time_t start = calendar("2024-05-06 07:08:09") + seed;
    ASSERT_TRUE(recorder_open(recorder, path.string(), start, args)) << recorder.error;
    RecordingHost recording(live, start, &recorder);
    // Every run starts as a fresh process would: the title from its first step, no game yet.
    title_state() = TitleState{};
    game = GameState{};
    int status = run_headless(recording, [&] { program_start(sjis_args); });
    if (status != 3) recording.game_ended();
    const Outcome played = outcome_of(status);

    recorder_close(recorder);
    ASSERT_EQ(recorder.error, "");

    const std::string text = read_text(path);

    HeadlessHost replay(0);
    ScriptSetup setup;
    std::string error;
    ASSERT_TRUE(load_script(text, replay, error, nullptr, &setup)) << error;
    EXPECT_EQ(setup.clock, start);
    EXPECT_EQ(setup.args, args);
    replay.set_calendar_start(setup.clock);

    std::vector<std::string> replay_args;
    for (const std::string& a : setup.args) replay_args.push_back(utf8_to_sjis(a));
    title_state() = TitleState{};
    game = GameState{};
    const Outcome replayed = outcome_of(run_headless(replay, [&] { program_start(replay_args); }));
    set_host(nullptr);

    EXPECT_EQ(replayed.status, played.status);
    EXPECT_EQ(replayed.screen, played.screen);
    EXPECT_EQ(first_difference(replayed.timeline, played.timeline), "");
    EXPECT_EQ(replayed.announcements, played.announcements);
    EXPECT_EQ(replayed.last_taken_ms, played.last_taken_ms);
    EXPECT_EQ(replay.keys_delivered(), static_cast<std::size_t>(recorder.keys));
}

TEST(RecordAndReplay, GamesOnAHostDrivenLikeARealOneReplayExactly) {
    for (unsigned seed = 1; seed <= 24; ++seed) record_and_replay(seed, {}, 300);
    for (unsigned seed = 100; seed <= 108; ++seed) record_and_replay(seed, {"たろう"}, 300);
    for (unsigned seed = 200; seed <= 208; ++seed) record_and_replay(seed, {"3"}, 500);
    for (unsigned seed = 300; seed <= 304; ++seed)
        record_and_replay(seed, {"あ", "い", "う", "え", "お", "か", "き", "く"}, 600);
}

// A machine infinitely fast: its clock moves only by the game's waits, and each key comes
// just after a given look at the keyboard (the n-th, counting from 1), before the next.
class SteppedLiveHost : public LiveHost {
  public:
    explicit SteppedLiveHost(std::vector<std::pair<int, std::string>> keys)
        : keys_(std::move(keys)) {}
    std::int64_t now_ms() override { return wall_; }
    std::time_t calendar_now() override { return 0; }
    std::int64_t calendar_ms() override { return 0; }
    void wait_until(std::int64_t) override { ADD_FAILURE() << "the game's clock is not ours"; }
    std::int64_t wait_live_until(std::int64_t deadline_ms) override {
        return wall_ = std::max(wall_, deadline_ms);
    }
    void wait_for_key() override {}
    void poll_keys() override {}
    void wait_for_input() override { read_input(); }
    // false: a player who stops typing while the game runs on and ends by itself.
    bool ends_when_the_keys_run_out = true;
    void read_input() override {
        if (next_ >= keys_.size() && waiting_.empty()) {
            if (ends_when_the_keys_run_out) throw ScriptEnded{};
            ++looks_;
            return;
        }
        while (next_ < keys_.size() && keys_[next_].first < looks_ + 1)
            waiting_.push_back(keys_[next_++].second);
        ++looks_;
    }
    bool take_input(int& pc_key, std::string& bytes) override {
        if (waiting_.empty()) return false;
        pc_key = 0;
        bytes = waiting_.front();
        waiting_.pop_front();
        return true;
    }

  private:
    std::vector<std::pair<int, std::string>> keys_;
    std::size_t next_ = 0;
    int looks_ = 0;
    std::deque<std::string> waiting_;
    std::int64_t wall_ = 0;
};

// What each look at the keyboard gave, and when.
using Looks = std::vector<std::string>;

// The looks, and last the run's exit status.
Looks looks_of(Host& host, const std::function<void(Looks&)>& body) {
    Looks looks;
    pc_reset();
    looks.push_back("status " + std::to_string(run_headless(host, [&] { body(looks); })));
    set_host(nullptr);
    return looks;
}

void note(Looks& looks, int key) {
    looks.push_back(std::to_string(logical_now_ms()) + ":" + std::to_string(key));
}

TEST(RecordAndReplay, AKeyComingBetweenTwoLooksAtOneMomentIsHandedOverAsTheReplayWould) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> keys;
        std::function<void(Looks&)> body;
    };
    const Case cases[] = {
        {"two polls at one moment, the key after the first",
         {{1, "a"}, {5, "b"}},
         [](Looks& looks) {
             for (int i = 0; i < 4; ++i) {
                 note(looks, poll_key());
                 note(looks, poll_key());
                 pause_ms(10);
             }
         }},
        {"a poll, then a wait for a key at the same moment",
         {{1, "a"}, {3, "b"}},
         [](Looks& looks) {
             for (int i = 0; i < 2; ++i) {
                 note(looks, poll_key());
                 note(looks, read_key());
             }
         }},
        {"a drain of typed-ahead keys, one a look",
         {{0, "a"}, {0, "b"}, {0, "c"}, {5, "d"}},
         [](Looks& looks) {
             for (int i = 0; i < 3; ++i) {
                 for (int key; (key = poll_key()) != -1;) note(looks, key);
                 note(looks, -1);
                 pause_ms(5);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        const std::string path = (folder.path / "looks.q7rec").string();
        SteppedLiveHost live(c.keys);
        Recorder recorder;
        ASSERT_TRUE(recorder_open(recorder, path, calendar("2024-05-06 07:08:09"), {}));
        RecordingHost recording(live, calendar("2024-05-06 07:08:09"), &recorder);
        const Looks played = looks_of(recording, c.body);
        if (played.back() != "status 3") recording.game_ended();
        recorder_close(recorder);

        HeadlessHost replay(0);
        ScriptSetup setup;
        std::string error;
        ASSERT_TRUE(load_script(read_text(path), replay, error, nullptr, &setup)) << error;
        EXPECT_EQ(looks_of(replay, c.body), played) << read_text(path);
    }
}

// The recording's last wait: the game runs on after its last key, looking at the keyboard on its
// way out (as at the end of a tune), up to the very moment it ends by itself. Its replay must
// find that time there too, to the last look, and end by itself, not for want of keys.
TEST(RecordAndReplay, AGameThatEndsByItselfAfterItsLastKeyDoesSoInItsReplay) {
    GameFolder folder;
    const std::string path = (folder.path / "end.q7rec").string();
    SteppedLiveHost live({{1, "a"}});
    live.ends_when_the_keys_run_out = false;
    Recorder recorder;
    ASSERT_TRUE(recorder_open(recorder, path, calendar("2024-05-06 07:08:09"), {}));
    RecordingHost recording(live, calendar("2024-05-06 07:08:09"), &recorder);
    auto body = [](Looks& looks) {
        note(looks, read_key());
        for (int i = 0; i < 5; ++i) {
            pause_ms(60);
            note(looks, poll_key());
        }
    };
    const Looks played = looks_of(recording, body);
    ASSERT_EQ(played.back(), "status 0");
    recording.game_ended();
    recorder_close(recorder);

    HeadlessHost replay(0);
    ScriptSetup setup;
    std::string error;
    ASSERT_TRUE(load_script(read_text(path), replay, error, nullptr, &setup)) << error;
    EXPECT_EQ(looks_of(replay, body), played) << read_text(path);
}

} // namespace
