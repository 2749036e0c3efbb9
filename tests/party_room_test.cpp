// The party's room without a network: the turn rule against the game's own state, the bound
// of the type-ahead, seats and tokens, wrong room codes, and the log as the devices are sent it.
// And the server's page: only the page's own files, by name.
#include <civetweb.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "hosts/party/party_qr.h"
#include "hosts/party/party_room.h"
#include "hosts/party/party_server.h"

namespace {

// The game as the room is told it: two players, `asked` the one it waits on.
PartyTurn turn{2, 0, {"a", "b"}};
// Handed to each room as its view of the game. It returns a copy of the file-wide `turn`, so a
// test steers a room already built by assigning to `turn.asked`.
PartyTurn read_turn() {
    return turn;
}

// GoogleTest builds a new fixture, and so a new room, for each test, but `turn` outlives them all.
// SetUp puts it back so that a player asked in one test does not carry over into the next.
struct RoomFixture : ::testing::Test {
    PartyRoom room{"123456", PartyKeys::turns, read_turn};
    void SetUp() override { turn = PartyTurn{2, 0, {"a", "b"}}; }
    // Takes a device through the order the room expects: connect, the greeting with the room's
    // code, then one choice, "seat N name" or "watch". Neither frame may close the connection, so
    // use it only for choices that should succeed.
    std::shared_ptr<PartyPeer> device(const std::string& choice, const std::string& address = "a") {
        auto peer = room.connect(address);
        EXPECT_FALSE(room.frame(peer, "hello 123456").close);
        EXPECT_FALSE(room.frame(peer, choice).close) << choice;
        return peer;
    }
    // Everything the room has for `peer` now, frame by frame.
    std::vector<std::string> sent(const std::shared_ptr<PartyPeer>& peer) {
        // Call this last in a test, since it ends the room's game for good. The loop stops at the
        // "end" frame, or at a refusal, after which no "end" need follow.
        std::vector<std::string> frames;
        room.end_game(); // so that next_frame has an end to stop at
        std::string frame;
        while (room.next_frame(peer, frame)) {
            frames.push_back(frame);
            if (frame == "end" || frame.starts_with("refused")) break;
        }
        return frames;
    }
};

// One row of the turn rule: whether a key from `seat` reaches the game while it waits on `asked`,
// where 0 stands for nobody yet.
struct TurnCase {
    PartyKeys rule;
    int asked; // the player the game waits on
    int seat;  // the device's
    bool taken;
};

TEST_F(RoomFixture, KeysCountOnlyFromTheSeatTheGameAsksUnlessShared) {
    const TurnCase cases[] = {
        {PartyKeys::turns, 1, 1, true},
        {PartyKeys::turns, 1, 2, false},
        {PartyKeys::turns, 2, 2, true},
        {PartyKeys::turns, 2, 1, false},
        {PartyKeys::turns, 0, 1, true},
        {PartyKeys::turns, 0, 2, false}, // before anyone: the parent
        {PartyKeys::shared, 1, 2, true},
        {PartyKeys::shared, 2, 1, true},
    };
    for (const TurnCase& c : cases) {
        // Sets `asked` back to 0 before the new room and its device are made. The room is also new
        // for each case, as the rule is fixed at construction and a seat taken earlier would be in
        // the way.
        SetUp();
        PartyRoom rule_room("123456", c.rule, read_turn);
        auto peer = rule_room.connect("a");
        rule_room.frame(peer, "hello 123456");
        rule_room.frame(peer, "seat " + std::to_string(c.seat) + " someone");
        // Changed only after the device is seated, so the case passes only if the room asks for
        // the turn again and does not hold on to what it saw earlier.
        turn.asked = c.asked;
        // A key out of turn is dropped but is no offence: the connection must stay open in every
        // case.
        ASSERT_FALSE(rule_room.frame(peer, "key 5").close);
        std::deque<LiveKey> keys;
        rule_room.take_keys(keys, PARTY_TYPE_AHEAD);
        EXPECT_EQ(keys.size(), c.taken ? 1u : 0u) << "asked " << c.asked << " seat " << c.seat;
        // The device hears of a dropped key through a note starting with "turn ", and gets no such
        // note when its key was taken.
        const bool told = std::any_of(peer->notes.begin(), peer->notes.end(),
                                      [](const std::string& n) { return n.starts_with("turn "); });
        EXPECT_EQ(told, !c.taken) << "asked " << c.asked << " seat " << c.seat;
    }
}

// The two are treated differently: a watcher's key is answered with a note and the connection
// lives on, while a key sent before any choice of seat closes it.
TEST_F(RoomFixture, WatchersAndTheUnseatedSendNoKeys) {
    auto watcher = device("watch");
    EXPECT_FALSE(room.frame(watcher, "key ENTER").close);
    auto unseated = room.connect("a");
    room.frame(unseated, "hello 123456");
    EXPECT_TRUE(room.frame(unseated, "key ENTER").close);
    std::deque<LiveKey> keys;
    room.take_keys(keys, PARTY_TYPE_AHEAD);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(watcher->notes.back(), "note watchers do not play");
}

TEST_F(RoomFixture, TheHostsQueueAndTheDevicesKeysTogetherNeverPassTheTypeAhead) {
    turn.asked = 1;
    auto seat = device("seat 1 a");
    std::deque<LiveKey> keys(10); // the host's own keyboard's, waiting
    // No device has sent a key yet, so this call moves nothing. It is how the room learns that ten
    // places are already filled, since the queue belongs to the caller.
    room.take_keys(keys, PARTY_TYPE_AHEAD);
    // With ten waiting, six of these fit and 994 are refused, which puts the bound at 16.
    for (int i = 0; i < 1000; ++i) room.frame(seat, "key BS");
    room.take_keys(keys, PARTY_TYPE_AHEAD);
    EXPECT_EQ(keys.size(), PARTY_TYPE_AHEAD);
    // The game takes three: room for three more, and no more than that.
    keys.erase(keys.begin(), keys.begin() + 3);
    // Shows the room the queue shortened to 13 before the next burst. Without this call it could
    // not know that three places have come free.
    room.take_keys(keys, PARTY_TYPE_AHEAD);
    for (int i = 0; i < 1000; ++i) room.frame(seat, "key BS");
    room.take_keys(keys, PARTY_TYPE_AHEAD);
    EXPECT_EQ(keys.size(), PARTY_TYPE_AHEAD);
    // Each key over the bound is counted: 994 from the first burst and 997 from the second, 1991
    // together.
    EXPECT_EQ(room.keys_refused(), (1000 - 6) + (1000 - 3));
}

TEST_F(RoomFixture, ATokenBringsItsSeatBackAndAWrongOneChangesNothing) {
    auto first = device("seat 2 b");
    ASSERT_FALSE(first->notes.empty());
    // Copied, because the token is needed after the device has lost its seat. "seat 2 " is 7
    // characters and the token 32, hence the 39 checked next.
    const std::string answer = first->notes.front(); // "seat 2 TOKEN"
    ASSERT_EQ(answer.size(), 7u + 32u) << answer;
    const std::string token = answer.substr(7);

    auto taker = device("seat 1 c");
    auto thief = room.connect("a");
    room.frame(thief, "hello 123456");
    // Being refused a taken seat does not use up the connection's choice: the same device goes on
    // to try a token below.
    EXPECT_EQ(room.frame(thief, "seat 2 c").refusal, "refused seat taken");
    std::string wrong = token;
    // Changes one digit to another valid one, so the token is wrong in value only and not in
    // length or alphabet.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const PartyAnswer refused = room.frame(thief, "back " + wrong);
    EXPECT_TRUE(refused.close);
    EXPECT_EQ(refused.refusal, "refused unknown token");
    EXPECT_EQ(first->seat, 2);
    EXPECT_FALSE(first->closing);

    // Comes from another address than the first device did, so it is the token alone that brings
    // the seat back.
    auto back = room.connect("b");
    room.frame(back, "hello 123456");
    EXPECT_FALSE(room.frame(back, "back " + token).close);
    EXPECT_EQ(back->seat, 2);
    EXPECT_TRUE(first->closing); // the connection left behind gives way
    EXPECT_EQ(first->seat, 0);
    EXPECT_EQ(taker->seat, 1);
}

TEST_F(RoomFixture, WrongRoomCodesAreSlowAndLockTheirAddressOut) {
    for (int i = 0; i < PARTY_WRONG_CODES_MAX; ++i) {
        // Checked before each guess, so the lock may fall only after the last permitted wrong code
        // and not sooner.
        ASSERT_TRUE(room.may_connect("10.0.0.9"));
        auto guesser = room.connect("10.0.0.9");
        const PartyAnswer answer = room.frame(guesser, "hello 654321");
        EXPECT_TRUE(answer.close && answer.slow);
        // Each guesser is gone before the next arrives, so connections left open cannot be the
        // reason for the refusal at the end.
        room.disconnect(guesser);
    }
    EXPECT_FALSE(room.may_connect("10.0.0.9"));
    EXPECT_TRUE(room.may_connect("10.0.0.8"));
}

TEST_F(RoomFixture, TheLogGoesInWholeLinesThenTheClockThenTheEnd) {
    auto watcher = device("watch");
    std::string log;
    // Each line is 6 bytes, and the log grows to at least three full frames, which forces the room
    // to split it.
    for (int i = 0; log.size() < 3 * PARTY_LOG_FRAME; ++i)
        log += "key " + std::to_string(i % 10) + "\n";
    room.add_lines(log);
    room.set_clock(5000);
    const std::vector<std::string> frames = sent(watcher);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames.front(), "watching");
    std::string joined;
    std::size_t i = 1;
    for (; i < frames.size() && frames[i].starts_with("log\n"); ++i) {
        // The 4 extra bytes are the "log\n" heading, which is not counted in the limit on the
        // text.
        EXPECT_LE(frames[i].size(), PARTY_LOG_FRAME + 4);
        EXPECT_EQ(frames[i].back(), '\n');
        joined += frames[i].substr(4);
    }
    // Put together again without the headings, the pieces must give the log exactly: no line lost,
    // repeated or out of order.
    EXPECT_EQ(joined, log);
    // Just the clock and the end may follow the log. This has to be an ASSERT, as the next lines
    // index those two frames.
    ASSERT_EQ(frames.size(), i + 2);
    EXPECT_EQ(frames[i], "clock 5000");
    EXPECT_EQ(frames[i + 1], "end");
}

TEST_F(RoomFixture, FramesOutsideTheWordsCloseTheirConnection) {
    // Before a seat or watching is chosen, and once seated.
    const char* choosing[] = {"seat 9 x",
                              "seat 0 x",
                              "seat 12 x",
                              "watch please",
                              "back",
                              "",
                              "seat 1 a-name-far-longer-than-any-device-needs-to-give"};
    for (const char* text : choosing) {
        auto peer = room.connect("a");
        room.frame(peer, "hello 123456");
        EXPECT_TRUE(room.frame(peer, text).close) << text;
    }
    // Some of these are good words in the wrong place: "wait" and "screen" belong to the test
    // bench's scripts, and "watch" and "seat" are choices already made. The last types 17
    // characters.
    const char* seated[] = {"key NO-SUCH-KEY", "wait 100", "screen",
                            "watch",           "seat 1 a", "type 12345678901234567"};
    for (const char* text : seated) {
        // A new room each time, so that seat 2 is free again for the next frame tried.
        PartyRoom fresh("123456", PartyKeys::turns, read_turn);
        auto peer = fresh.connect("a");
        fresh.frame(peer, "hello 123456");
        ASSERT_FALSE(fresh.frame(peer, "seat 2 b").close);
        EXPECT_TRUE(fresh.frame(peer, text).close) << text;
    }
}

TEST(PartyText, OnlyWellFormedUtf8WithoutControlsPasses) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Line breaks pass, other controls such as ESC and DEL do not. The malformed ones are a stray
    // byte, an overlong "/", a surrogate, a character cut short after two of its three bytes, and
    // a value just past U+10FFFF.
    const Case cases[] = {
        {"type たろう", true}, {"key ENTER", true},
        {"a\nb", true},        {"\xff", false},
        {"\xc0\xaf", false},   {"\xed\xa0\x80", false}, // surrogate
        {"\xe3\x81", false},   {"\x1b[2J", false},
        {"\x7f", false},       {"\xf4\x90\x80\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(party_text_ok(c.text), c.ok) << c.text;
}

TEST(PartyTokens, AreFreshAndHold128Bits) {
    const std::string a = party_token(), b = party_token();
    // 32 hexadecimal digits of 4 bits each make the 128 bits.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string code = party_room_code();
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
}

// The status of GET `path` (or another method) with the Host header `host`.
int http_status(int port, const std::string& request) {
    char error[256] = {};
    // The request goes in as an argument to "%s" and not as the format itself, because paths such
    // as "/%2e%2e/" hold percent signs that would be read as conversions.
    mg_connection* conn =
        mg_download("127.0.0.1", port, 0, error, sizeof error, "%s", request.c_str());
    if (!conn) return -1;
    const mg_response_info* info = mg_get_response_info(conn);
    // Copied out before the connection is closed, since `info` belongs to the connection. No
    // connection or no answer gives -1, which matches none of the expected statuses.
    const int status = info ? info->status_code : -1;
    mg_close_connection(conn);
    return status;
}

TEST(PartyPage, ServesThePagesOwnFilesByNameAndNothingElse) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("q7-page-test-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process number may have left; create_symlink would
    // throw if its link were already there.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "index.html") << "<p>page</p>";
    std::ofstream(folder / ".hidden") << "secret";
    std::ofstream(folder / "sub" / "inner.js") << "inner";
    fs::create_symlink("/etc/passwd", folder / "passwd.txt");

    PartyRoom room("123456", PartyKeys::turns, read_turn);
    PartyServer server(room);
    PartyServerOptions options;
    options.page_folder = folder.string();
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    // The options name no port, so the one in use is known only once the server has started.
    const int port = server.port();
    ASSERT_GT(port, 0);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    struct Case {
        std::string request;
        int status;
    };
    // A hidden file, a folder, a file inside it, a link leading outside and climbing paths all
    // answer 404, just as a missing file would. The last case asks for the same page as the first,
    // and its foreign Host header alone turns 200 into 403.
    const Case cases[] = {
        {"GET / HTTP/1.0\r\n" + host + "\r\n", 200},
        {"GET /index.html HTTP/1.0\r\n" + host + "\r\n", 200},
        {"HEAD /index.html HTTP/1.0\r\n" + host + "\r\n", 200},
        {"GET /.hidden HTTP/1.0\r\n" + host + "\r\n", 404},
        {"GET /sub/ HTTP/1.0\r\n" + host + "\r\n", 404},
        {"GET /sub/inner.js HTTP/1.0\r\n" + host + "\r\n", 404},
        {"GET /passwd.txt HTTP/1.0\r\n" + host + "\r\n", 404},
        {"GET /../../../../etc/passwd HTTP/1.0\r\n" + host + "\r\n", 404},
        {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.0\r\n" + host + "\r\n", 404},
        {"POST /index.html HTTP/1.0\r\n" + host + "Content-Length: 0\r\n\r\n", 405},
        {"GET / HTTP/1.0\r\nHost: rebound.example:" + std::to_string(port) + "\r\n\r\n", 403},
    };
    for (const Case& c : cases) EXPECT_EQ(http_status(port, c.request), c.status) << c.request;
    server.stop();
    fs::remove_all(folder);
}

TEST(PartyPage, RefusesAnAddressThatIsNotOne) {
    PartyRoom room("123456", PartyKeys::turns, read_turn);
    PartyServer server(room);
    PartyServerOptions options;
    std::string error;
    // In turn: a name, an IPv6 address, too few parts, a part over 255, and too many parts. One
    // server object takes them all, and each error must quote the address given.
    for (const char* address : {"localhost", "::1", "1.2.3", "256.0.0.1", "0.0.0.0.0"}) {
        options.address = address;
        EXPECT_FALSE(server.start(options, error)) << address;
        EXPECT_NE(error.find(address), std::string::npos) << error;
    }
}

} // namespace

namespace {

// The half blocks read back: the terminal's lines hold the very modules of the code, light
// drawn and dark left blank, two rows a line, the quiet margin all round.
TEST(PartyQrCode, TheTerminalLinesHoldEveryModule) {
    const PartyQr qr = party_qr("http://192.168.1.23:40675/");
    ASSERT_GT(qr.width, 8);
    const std::vector<std::string> lines = party_qr_lines(qr);
    // Rounded up for an odd width: 33 modules need 17 lines, the last holding a single row in its
    // upper halves.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>((qr.width + 1) / 2));
    // Bright white on black, so a drawn half block is a light module and a blank a dark one,
    // whatever the terminal's own colours.
    const std::string_view on = "\x1b[97;40m", off = "\x1b[0m";
    for (std::size_t row = 0; row < lines.size(); ++row) {
        std::string_view line = lines[row];
        ASSERT_TRUE(line.starts_with(on) && line.ends_with(off)) << row;
        line = line.substr(on.size(), line.size() - on.size() - off.size());
        int x = 0;
        // `i` counts bytes and `x` modules. They part company because a block glyph is 3 bytes in
        // UTF-8 and a blank is 1.
        for (std::size_t i = 0; i < line.size(); ++x) {
            bool top = false, bottom = false;
            if (line[i] == ' ') {
                i += 1;
            } else {
                const std::string_view glyph = line.substr(i, 3);
                top = glyph == "\u2588" || glyph == "\u2580";
                bottom = glyph == "\u2588" || glyph == "\u2584";
                i += 3;
            }
            const int y = static_cast<int>(row) * 2;
            EXPECT_EQ(!top, qr.dark[static_cast<std::size_t>(y * qr.width + x)]) << x << "," << y;
            // In the last line of an odd width there is no second row, and the index would run
            // past the end of `dark`.
            if (y + 1 < qr.width) {
                EXPECT_EQ(!bottom, qr.dark[static_cast<std::size_t>((y + 1) * qr.width + x)]);
            }
        }
        EXPECT_EQ(x, qr.width) << row;
    }
    // The quiet margin is light, and the finder's corner just inside it dark.
    EXPECT_FALSE(qr.dark[0]);
    // The margin is 4 modules wide, so column 4 of row 4 is the first module of the code itself.
    EXPECT_TRUE(qr.dark[static_cast<std::size_t>(4 * qr.width + 4)]);
}

} // namespace
