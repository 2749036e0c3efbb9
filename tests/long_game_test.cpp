// A long game holds no more memory than a short one on a host set up as the real ones are: the
// beeper's events and the announcements are heard as they happen and kept nowhere.
#include "tests/bench.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what it holds (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <string>

#include "base/state.h"
#include "game/start.h"

namespace {

std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped on their own
#endif
}

// What the PC's records hold: the beeper's timeline and the announcements, with their texts.
std::size_t records_held() {
    std::size_t bytes = beeper().timeline.capacity() * sizeof(BeeperEvent) +
                        console().announcements.capacity() * sizeof(Announcement);
    for (const Announcement& news : console().announcements) bytes += news.text.capacity();
    return bytes;
}

// The headless host set up as the terminal host is: it keeps no records, and hears each
// announcement as it is made (counting the rounds by the retry prompt's).
struct PlayingHost : HeadlessHost {
    PlayingHost() : HeadlessHost(946684800) {}
    void announced(const Announcement& news) override {
        if (news.text == retry_reading) ++rounds;
        ++announcements;
    }
    void beeper_changed(const BeeperEvent&) override { ++beeper_events; }
    std::string retry_reading = utf8_to_sjis("ｻｲﾁｮｰｾﾝ=ﾘﾀｰﾝ");
    int rounds = 0;
    long announcements = 0, beeper_events = 0;
};

// What was held once `early` rounds and once `late` rounds had been played.
struct Measure {
    std::size_t heap[2] = {};
    std::size_t records[2] = {};
    bool taken[2] = {};
    int rounds = 0;
    long announcements = 0, beeper_events = 0;
};

// One player betting 1 yen on 7, round after round: the money lasts for a thousand rounds.
Measure play_rounds(bool keep_records, int early, int late) {
    std::string script = "key ENTER\nwait 3000\n";
    for (int i = 0; i < late + 2; ++i)
        script += "type 7\nkey ENTER\ntype 1\nkey ENTER\nkey SPACE\nwait 2000\nkey SPACE\n"
                  "wait 30000\nkey ENTER\n";
    PlayingHost host;
    host.set_keep_records(keep_records);
    std::string error;
    EXPECT_TRUE(load_script(script, host, error)) << error;
    Measure m;
    host.on_key_request = [&] {
        // Nothing is allocated here: the figures go into the record made before the run.
        for (int i = 0; i < 2; ++i) {
            if (m.taken[i] || host.rounds < (i == 0 ? early : late)) continue;
            m.heap[i] = heap_in_use();
            m.records[i] = records_held();
            m.taken[i] = true;
        }
    };
    game = GameState{};
    title_state() = TitleState{};
    run_headless(host, [] { program_start({}); });
    set_host(nullptr);
    m.rounds = host.rounds;
    m.announcements = host.announcements;
    m.beeper_events = host.beeper_events;
    return m;
}

TEST(LongGame, AHostThatKeepsNoRecordsHoldsNoMoreAfterHundredsOfRounds) {
    constexpr int EARLY = 50, LATE = 350;
    Measure m = play_rounds(false, EARLY, LATE);
    ASSERT_TRUE(m.taken[0] && m.taken[1]) << "rounds played: " << m.rounds;
    // The host heard everything the game did...
    EXPECT_GT(m.beeper_events, 100L * LATE);
    EXPECT_GT(m.announcements, 2L * LATE);
    // ...and the PC kept none of it.
    EXPECT_EQ(m.records[0], 0u);
    EXPECT_EQ(m.records[1], 0u);
    // Nor does anything else grow with the rounds: 300 more of them, each some hundred beeper
    // events, leave the heap within a few kilobytes of where it stood.
    EXPECT_LT(m.heap[1], m.heap[0] + 16 * 1024)
        << "the heap grew from " << m.heap[0] << " to " << m.heap[1] << " bytes";
}

// The same rounds where records are kept, as tests and q7-sim want them: the measure sees
// them grow, round by round.
TEST(LongGame, AHostThatKeepsRecordsHoldsEveryEvent) {
    Measure m = play_rounds(true, 10, 60);
    ASSERT_TRUE(m.taken[0] && m.taken[1]) << "rounds played: " << m.rounds;
    EXPECT_GT(m.records[1], m.records[0] + 50 * 100 * sizeof(BeeperEvent));
    EXPECT_GT(m.heap[1], m.heap[0] + 50 * 100 * sizeof(BeeperEvent));
}

} // namespace
