// Games cut off and taken up again: a game played on a host driven like a real one is cut off
// at a moment of its own (at a prompt, while the ball runs, in the title), its recording is
// taken up and played on live with more keys, and the whole file then replays headless to the
// very game the two parts made; a game cut off at a prompt comes back to the screen it showed
// and takes the time away as a wait there. A goal reached after the break writes a proof that
// the whole recording writes again and that q7-proof accepts; a game that has ended, or that
// another q7 is playing, is not taken up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/q7_resume.h"
#include "base/state.h"
#include "game/start.h"
#include "hosts/headless/screen_dump.h"
#include "hosts/headless/script_reader.h"
#include "hosts/record/kept_games.h"
#include "hosts/record/recorder.h"
#include "hosts/record/recording_host.h"
#include "hosts/record/resume_host.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/pc.h"
#include "platform/sjis.h"
#include "tests/exact_hits.h"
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

std::string screen_text() {
    std::string text;
    for (int r = 1; r <= SCREEN_ROWS; ++r) text += screen_row_text(r) + "\n";
    return text;
}

// Each seed's game begins at a moment of its own.
std::time_t game_start(unsigned seed) {
    return calendar("2024-05-06 07:08:09") + seed;
}

struct Outcome {
    int status = 0;
    std::string screen;
    std::vector<std::string> timeline;
    std::int64_t last_taken_ms = 0;
};

Outcome outcome_of(int status) {
    Outcome o;
    o.status = status;
    o.screen = screen_text();
    for (const BeeperEvent& e : beeper().timeline)
        o.timeline.push_back(std::to_string(e.time_ms) + (e.on ? " " + std::to_string(e.hz) : ""));
    o.last_taken_ms = keyboard().last_taken_ms;
    return o;
}

void fresh_game() {
    title_state() = TitleState{};
    game = GameState{};
}

std::vector<std::string> sjis(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& a : args) out.push_back(utf8_to_sjis(a));
    return out;
}

// Takes up the recording at `path` on `live`, `away_s` after the calendar of its last key, and
// plays it to its end there. The screen shown as the game went on live goes to `at_switch`.
Outcome resume_on(LiveHost& live, const std::string& path, std::time_t now, std::string& at_switch,
                  ResumePlan& plan) {
    std::string error;
    EXPECT_TRUE(plan_resume(path, plan, error)) << error;
    ScriptFile file;
    EXPECT_TRUE(file.open(path, ScriptFile::RECORDING, error)) << error;
    ResumeHost resume(live, plan.setup.clock, now);
    file.feed(resume);
    Recorder appended;
    recorder_append(appended, path, plan.fd, plan.end_wait_ms, plan.keys);
    resume.add_recorder(&appended);
    resume.on_live = [&] { at_switch = screen_text(); };
    // As q7 does: the PC as the look through left it, with nothing reset after it.
    const std::vector<std::string> args = sjis(plan.setup.args);
    set_host(&resume);
    int status = 0;
    try {
        program_start(args);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const ScriptEnded&) {
        status = 3;
    }
    if (status != 3 && resume.recording()) resume.recording()->game_ended();
    Outcome played = outcome_of(status);
    set_host(nullptr);
    recorder_close(appended);
    EXPECT_EQ(appended.error, "");
    EXPECT_TRUE(resume.is_live()) << "the game never went on live";
    return played;
}

Outcome replay_whole(const std::string& path) {
    ScriptFile file;
    std::string error;
    EXPECT_TRUE(file.open(path, ScriptFile::RECORDING, error)) << error;
    HeadlessHost replay(file.setup().clock);
    file.feed(replay);
    fresh_game();
    const std::vector<std::string> args = sjis(file.setup().args);
    Outcome o = outcome_of(run_headless(replay, [&] { program_start(args); }));
    set_host(nullptr);
    return o;
}

struct Cut {
    unsigned seed;
    std::vector<std::string> args;
    std::int64_t cut_ms; // of the first part's live clock
};

void cut_and_resume(const Cut& c) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", cut at " + std::to_string(c.cut_ms));
    GameFolder folder;
    const std::string path = (folder.path / "game.q7rec").string();
    const std::time_t start = game_start(c.seed);

    pc_reset();
    FakeLiveHost first(c.seed, 400);
    first.cut_at = c.cut_ms;
    Recorder recorder;
    ASSERT_TRUE(recorder_open(recorder, path, start, c.args)) << recorder.error;
    RecordingHost recording(first, start, &recorder);
    fresh_game();
    bool cut = false;
    const std::vector<std::string> args = sjis(c.args);
    try {
        run_headless(recording, [&] { program_start(args); });
    } catch (const CutOff&) {
        cut = true;
    }
    const std::string at_cut = screen_text();
    const bool at_prompt = first.cut_at_prompt;
    set_host(nullptr);
    recorder_close(recorder);
    ASSERT_TRUE(cut) << "the game ended before the cut";

    // An hour after the cut, on another machine's clock with other keys.
    const std::time_t now = start + c.cut_ms / 1000 + 3600;
    FakeLiveHost second(c.seed + 1000, 200);
    std::string at_switch;
    ResumePlan plan;
    const Outcome played = resume_on(second, path, now, at_switch, plan);
    if (at_prompt) {
        EXPECT_EQ(at_switch, at_cut) << "not the screen the game was cut off at";
        // The first key after the break came after the time away, in the game's own time.
        if (played.last_taken_ms > 0) {
            EXPECT_GE(start + played.last_taken_ms / 1000, now);
        }
    }

    pc_reset();
    const Outcome replayed = replay_whole(path);
    EXPECT_EQ(replayed.status, played.status);
    EXPECT_EQ(replayed.screen, played.screen);
    EXPECT_EQ(replayed.timeline, played.timeline);
    EXPECT_EQ(replayed.last_taken_ms, played.last_taken_ms);
}

// How long the game of `seed` lasts on its live clock when nothing cuts it off.
std::int64_t uncut_length(unsigned seed, const std::vector<std::string>& args) {
    pc_reset();
    FakeLiveHost live(seed, 400);
    RecordingHost recording(live, game_start(seed), nullptr);
    fresh_game();
    const std::vector<std::string> sjis_args = sjis(args);
    run_headless(recording, [&] { program_start(sjis_args); });
    set_host(nullptr);
    return live.now_ms();
}

// Cuts at moments all through the game of `seed`.
void cuts_through(unsigned seed, const std::vector<std::string>& args) {
    const std::int64_t length = uncut_length(seed, args);
    for (int eighth = 1; eighth < 8; eighth += 2) cut_and_resume({seed, args, length * eighth / 8});
}

TEST(Resume, AGameCutOffAndTakenUpReplaysWholeAsTheGameTheTwoPartsPlayed) {
    // In the title, at prompts, while the ball runs, for one and several players.
    for (unsigned seed = 1; seed <= 12; ++seed) cuts_through(seed, {});
    for (unsigned seed = 40; seed <= 44; ++seed) cuts_through(seed, {"3"});
    for (unsigned seed = 60; seed <= 63; ++seed) cuts_through(seed, {"たろう", "はなこ"});
    for (unsigned seed = 80; seed <= 82; ++seed) cut_and_resume({seed, {}, 2500});
}

} // namespace

namespace {

// Sets an environment variable for the life of this object.
struct Environment {
    std::string name;
    std::string before;
    bool had = false;
    Environment(const char* n, const char* value) : name(n) {
        if (const char* old = std::getenv(n)) {
            had = true;
            before = old;
        }
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~Environment() {
        if (had)
            setenv(name.c_str(), before.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(Resume, TheGamesAreKeptInTheUsersStateFolder) {
    struct Case {
        const char* state; // XDG_STATE_HOME, or null for none
        const char* want;
    };
    const Case cases[] = {
        {"/srv/state//", "/srv/state/q7"},
        {"/srv/state", "/srv/state/q7"},
        {"relative/state", "/home/ann/.local/state/q7"}, // not an absolute path: not one
        {"", "/home/ann/.local/state/q7"},
        {nullptr, "/home/ann/.local/state/q7"},
    };
    Environment home("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state ? c.state : "(unset)");
        Environment state("XDG_STATE_HOME", c.state);
        std::string folder, why;
        EXPECT_TRUE(kept_games_folder(false, folder, why)) << why;
        EXPECT_EQ(folder, c.want);
    }
    // Made where missing, the user's alone.
    GameFolder scratch;
    Environment state("XDG_STATE_HOME", (scratch.path / "a/b").c_str());
    std::string folder, why;
    ASSERT_TRUE(kept_games_folder(true, folder, why)) << why;
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A new game's file is named for its start and locked while it is played.
    Recorder recorder;
    ASSERT_TRUE(keep_new_game(recorder, folder, calendar("2026-12-21 05:43:07"), {}))
        << recorder.error;
    EXPECT_EQ(std::filesystem::path(recorder.path).filename().string(),
              "q7-20261221-054307-" + std::to_string(getpid()) + ".q7rec");
    bool busy = false;
    EXPECT_EQ(open_to_go_on(recorder.path, busy, why), -1);
    EXPECT_TRUE(busy) << why;
    recorder_close(recorder);
}

// Which kept game `q7 --resume` takes, and what it says when there is none to take.
TEST(Resume, TheLastUnfinishedGameThatNoOtherQ7PlaysIsTakenUp) {
    GameFolder scratch;
    Environment state("XDG_STATE_HOME", scratch.path.c_str());
    std::string folder, why;
    ASSERT_TRUE(kept_games_folder(true, folder, why)) << why;
    const std::string header = recording_header(calendar("2024-05-06 07:08:09"), {});
    const std::string at_prompt = header + "wait 7000\nkey 5\n";
    const std::string ended = header + "wait 7000\nkey ESC\nwait 500\nkey ENTER\nwait 9000\n";
    const std::string foreign = "# recorded by q7 0.1.0" + at_prompt.substr(at_prompt.find('\n'));
    int age = 0;
    // Each file played later than the one before.
    const auto keep = [&](const char* name, const std::string& text) {
        const std::string path = folder + "/" + name;
        write_bytes(path, text);
        const timespec when[2] = {{1700000000 + 100 * age, 0}, {1700000000 + 100 * age, 0}};
        ++age;
        utimensat(AT_FDCWD, path.c_str(), when, 0);
        return path;
    };

    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const std::string*>> games; // oldest first
        bool lock_newest;
        const char* taken; // the file taken up, or null
        const char* said;  // what is said when none is
    };
    const Case cases[] = {
        {"none kept", {}, false, nullptr, "no unfinished game to resume in "},
        {"the newest",
         {{"q7-1.q7rec", &at_prompt}, {"q7-2.q7rec", &at_prompt}},
         false,
         "q7-2.q7rec",
         nullptr},
        {"the newest is being played",
         {{"q7-1.q7rec", &at_prompt}, {"q7-2.q7rec", &at_prompt}},
         true,
         "q7-1.q7rec",
         nullptr},
        {"the newest ended by itself",
         {{"q7-1.q7rec", &at_prompt}, {"q7-2.q7rec", &ended}},
         false,
         "q7-1.q7rec",
         nullptr},
        {"only other files",
         {{"notes.txt", &at_prompt}, {"q7-1.q7rec.tmp", &at_prompt}},
         false,
         nullptr,
         "no unfinished game to resume in "},
        {"the newest of another version",
         {{"q7-1.q7rec", &at_prompt}, {"q7-2.q7rec", &foreign}},
         false,
         nullptr,
         "the last game, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::string newest;
        for (const auto& [name, text] : c.games) newest = keep(name, *text);
        int holder = -1;
        if (c.lock_newest) {
            holder = open(newest.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        ResumePlan plan;
        std::string error;
        const bool taken = plan_resume("", plan, error);
        EXPECT_EQ(taken, c.taken != nullptr) << error;
        if (taken) {
            EXPECT_EQ(plan.path, folder + "/" + c.taken);
            EXPECT_TRUE(plan.kept);
            EXPECT_EQ(plan.keys, 1);
            close(plan.fd);
        } else {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
        if (holder >= 0) close(holder);
        // A game that ended by itself is not offered again.
        if (std::string(c.what) == "the newest ended by itself") {
            EXPECT_FALSE(std::filesystem::exists(newest));
        }
    }

    // Named: one that ended, one being played.
    const std::string done = keep("q7-3.q7rec", ended);
    ResumePlan plan;
    std::string error;
    EXPECT_FALSE(plan_resume(done, plan, error));
    EXPECT_NE(error.find("this game has ended; q7 --replay shows it"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(done)) << "a file named is never removed";
    const std::string playing = keep("q7-4.q7rec", at_prompt);
    const int holder = open(playing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    ResumePlan again;
    EXPECT_FALSE(plan_resume(playing, again, error));
    EXPECT_NE(error.find("another q7 is playing it"), std::string::npos) << error;
    close(holder);
}

} // namespace

namespace {

// A player at a real machine infinitely fast: each key is typed when the game waits for one,
// but the one that stops the ball, which comes `stop_after` (worked out from the calendar at
// the start key) after the start key was taken.
class PlayerAtPrompts : public LiveHost {
  public:
    struct Key {
        std::string bytes;
        bool stops_the_ball = false;
    };
    PlayerAtPrompts(std::time_t calendar_start, std::vector<Key> keys)
        : calendar_start_(calendar_start), keys_(std::move(keys)) {}
    Host* game = nullptr;                // whose clock the ball's stop is timed by
    std::function<int(long)> stop_after; // the wait for a start key at calendar second N

    std::int64_t now_ms() override { return wall_; }
    std::time_t calendar_now() override { return 0; }
    // The wall clock, when it is told: this many ms since the epoch at its own time 0.
    std::int64_t wall_at_zero_ms = 0;
    std::int64_t calendar_ms() override { return wall_at_zero_ms ? wall_at_zero_ms + wall_ : 0; }
    std::int64_t wait_live_until(std::int64_t deadline_ms) override {
        return wall_ = std::max(wall_, deadline_ms);
    }
    void wait_for_input() override {
        wall_ += 400;
        if (next_ < keys_.size() && !keys_[next_].stops_the_ball)
            waiting_.push_back(keys_[next_++].bytes);
        if (waiting_.empty()) throw ScriptEnded{};
    }
    void read_input() override {
        if (next_ >= keys_.size() || !keys_[next_].stops_the_ball) return;
        const std::int64_t started = keyboard().last_taken_ms;
        const long second = static_cast<long>(calendar_start_) + static_cast<long>(started / 1000);
        if (game->now_ms() >= started + stop_after(second))
            waiting_.push_back(keys_[next_++].bytes);
    }
    bool take_input(int& pc_key, std::string& bytes) override {
        if (waiting_.empty()) return false;
        pc_key = 0;
        bytes = waiting_.front();
        waiting_.pop_front();
        return true;
    }

  private:
    std::time_t calendar_start_;
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    std::deque<std::string> waiting_;
    std::int64_t wall_ = 0;
};

int run_command(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Resume, AGoalReachedAfterTheBreakIsProvedByTheWholeRecording) {
    const char* clock = "2024-05-06 07:08:09";
    const std::string bin = Q7_BINARY_DIR;
    GameFolder folder;
    // Three exact hits, then the fourth round's bet, and the game cut off at its start prompt.
    std::string first = exact_hits(clock, 3);
    first =
        first.substr(0, first.rfind("key ESC")) + "type 7\nkey ENTER\nwait 300\nkey .\nwait 300\n";
    write_bytes("first.txt", first);
    std::string output;
    ASSERT_EQ(run_command(bin + "/q7-sim --clock '" + clock +
                              "' --script first.txt --record game.q7rec >/dev/null",
                          output),
              3)
        << output;
    ASSERT_FALSE(std::filesystem::exists("8m_clear.txt")) << "the goal came before the break";

    // Taken up three days later: the ball started, stopped on 7 again, and the game left.
    const std::time_t start = calendar(clock);
    const std::time_t now = start + 3 * 86400;
    ResumePlan plan;
    std::string error;
    ASSERT_TRUE(plan_resume("game.q7rec", plan, error)) << error;
    ScriptFile file;
    ASSERT_TRUE(file.open("game.q7rec", ScriptFile::RECORDING, error)) << error;
    PlayerAtPrompts player(start, {{" "}, {" ", true}, {"\r"}, {"\x1b"}, {"\r"}});
    player.stop_after = [](long second) { return spin_course::space_wait_for(7, second); };
    ResumeHost resume(player, plan.setup.clock, now);
    player.game = &resume;
    file.feed(resume);
    Recorder appended;
    recorder_append(appended, "game.q7rec", plan.fd, plan.end_wait_ms, plan.keys);
    resume.add_recorder(&appended);
    set_host(&resume);
    int status = 0;
    try {
        program_start({});
    } catch (const ProgramEnd& end) {
        status = end.status;
        resume.recording()->game_ended();
    }
    set_host(nullptr);
    recorder_close(appended);
    ASSERT_EQ(status, 1) << "the resumed game did not end by itself";
    ASSERT_TRUE(std::filesystem::exists("8m_clear.txt")) << "no goal reached after the break";
    const std::string proof = file_bytes("8m_clear.txt");
    // Dated by the calendar after the time away.
    char date[16];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y/%m/%d", &local);
    EXPECT_NE(proof.find(date), std::string::npos) << proof;

    // The whole recording writes that very file again, and proves it.
    std::filesystem::create_directory("again");
    output.clear();
    EXPECT_EQ(
        run_command("cd again && " + bin + "/q7-sim --script ../game.q7rec >/dev/null", output), 1)
        << output;
    EXPECT_EQ(file_bytes("again/8m_clear.txt"), proof);
    output.clear();
    EXPECT_EQ(run_command(bin + "/q7-proof --replay game.q7rec 8m_clear.txt", output), 0) << output;
    EXPECT_NE(output.find("8m_clear.txt: reached by play in game.q7rec at "), std::string::npos)
        << output;
}

// A game begun 700 ms into a second, whose first key comes 400 ms later: the key is taken in
// the next second of the calendar, as the wall clock has it, and so is every key after a wait.
TEST(Resume, AKeyTheGameWaitedForComesAtTheWallClocksMoment) {
    const std::time_t start = calendar("2024-05-06 07:08:09");
    PlayerAtPrompts player(start, {{"a"}, {"b"}});
    player.wall_at_zero_ms = static_cast<std::int64_t>(start) * 1000 + 700;
    RecordingHost recording(player, start, nullptr);
    std::vector<std::int64_t> taken_ms;
    std::vector<std::time_t> seconds;
    run_headless(recording, [&] {
        for (int i = 0; i < 2; ++i) {
            read_key();
            taken_ms.push_back(keyboard().last_taken_ms);
            seconds.push_back(host().calendar_now());
            pause_ms(250);
        }
    });
    set_host(nullptr);
    // The wall at each key: 700 + 400 ms, then 250 ms of pause and 400 more.
    EXPECT_EQ(taken_ms, (std::vector<std::int64_t>{1100, 1750}));
    EXPECT_EQ(seconds, (std::vector<std::time_t>{start + 1, start + 1}));
}

} // namespace
