// The room of a party: who is connected, who holds which seat, the game's key log as it is
// written, and the keys the seats send, taken into the host's one key queue under the turn
// rule. No network here: the server (party_server.h) hands each connection's frames in and
// takes what each one is to be sent; everything is behind one lock, as the game's thread and
// the server's threads both come here.
//
// The words a connection speaks, one text frame a message:
//   to the host     hello ROOM                      first, always; a wrong room closes it
//                   seat N NAME | back TOKEN | watch   then one of these
//                   key NAME | type TEXT            a seat's keys, as the recording writes them
//   from the host   seat N TOKEN | watching         the answer to the choice
//                   log\n LINES                     the recording's lines, from its first
//                   clock MS                        every key before the game's time MS is sent
//                   asked N NAME                    the game now asks player N
//                   turn N NAME                     a key refused: the game asks player N
//                   note TEXT                       a line for the device to show
//                   end                             the game is over: the log is whole
//                   refused WHY                     and the connection closes
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/live/key_feed.h"
#include "hosts/record/recorder.h"

// What the room holds at most; beyond it, a connection is refused.
constexpr int PARTY_SEATS = 8;
constexpr int PARTY_WATCHERS = 32;
// Connections that have not yet taken a seat or begun to watch count against this too.
constexpr int PARTY_CONNECTIONS = PARTY_SEATS + PARTY_WATCHERS + 8;
// The longest frame a device may send; a longer one closes its connection.
constexpr std::size_t PARTY_FRAME_MAX = 512;
// Notes waiting for one device; more are dropped, as a device too slow to read them would not.
constexpr std::size_t PARTY_NOTES_MAX = 8;
// Wrong room codes one address may give in a game before it is refused at once.
constexpr int PARTY_WRONG_CODES_MAX = 8;
// The most of the log one frame carries.
constexpr std::size_t PARTY_LOG_FRAME = 16 * 1024;
// How long the log may grow; a game longer than this (days of play) takes no new devices.
constexpr std::size_t PARTY_LOG_MAX = 64 * 1024 * 1024;
// The PC's type-ahead: keys waiting for the game, the host's own and the devices' together.
constexpr std::size_t PARTY_TYPE_AHEAD = 16;

// Whose turn it is, as the room is told it on the game's thread (the host reads it from the
// game's own read-only view; the room knows nothing of the game).
struct PartyTurn {
    int player_count = 0;           // 0 until the game has read its command line
    int asked = 0;                  // the player the game waits on, 0 before any
    std::string names[PARTY_SEATS]; // UTF-8
};
using PartyTurnReader = std::function<PartyTurn()>;

enum class PartyKeys {
    turns,  // a seat's keys count only while the game asks its player (and the ball's parent)
    shared, // every seat's keys count at any time, as at the PC's one keyboard
};

// One connection, as the room knows it.
struct PartyPeer {
    std::string address;
    bool greeted = false; // gave the room's code
    int seat = 0;         // 1..PARTY_SEATS once seated
    bool watching = false;
    bool closing = false; // the room is done with it: its writer ends
    std::string token;    // the seat's, to send once
    std::size_t log_sent = 0;
    std::int64_t clock_sent = -1;
    std::chrono::steady_clock::time_point clock_at{};
    bool end_sent = false;
    std::deque<std::string> notes;
};

// What a frame from a device comes to.
struct PartyAnswer {
    bool close = false;  // the connection closes (after `slow`, when set)
    bool slow = false;   // a wrong room code: answered only after a pause
    std::string refusal; // sent before it closes
};

class PartyRoom : public KeyFeed, public RecordingListener {
  public:
    // `code`: the room's code; `keys`: the turn rule; `turn`: read whenever keys are taken.
    PartyRoom(std::string code, PartyKeys keys, PartyTurnReader turn);

    const std::string& code() const { return code_; }

    // --- the server's side ---
    // Whether a new connection from `address` may come in at all.
    bool may_connect(const std::string& address);
    std::shared_ptr<PartyPeer> connect(const std::string& address);
    void disconnect(const std::shared_ptr<PartyPeer>& peer);
    // One text frame, already known to be whole, UTF-8 and no longer than PARTY_FRAME_MAX.
    PartyAnswer frame(const std::shared_ptr<PartyPeer>& peer, std::string_view text);
    // Waits until there is something to send to `peer` and puts it in `frame`; false once the
    // peer is closing or the room stops. Clock messages to one peer are spaced, so that a game
    // waiting in steps of 2 ms is not sent 500 a second.
    bool next_frame(const std::shared_ptr<PartyPeer>& peer, std::string& frame);
    // Ends every wait of next_frame.
    void stop();

    // --- the game's side (its own thread) ---
    void lines(std::string_view text) override { add_lines(text); }
    void game_time(std::int64_t game_ms) override { set_clock(game_ms); }
    void add_lines(std::string_view lines);
    void set_clock(std::int64_t game_ms);
    void end_game();
    // Waits until every device that follows has been sent the whole log and its end and has
    // closed its connection, or until `limit` has passed, whichever is first.
    void wait_sent(std::chrono::milliseconds limit);
    void take_keys(std::deque<LiveKey>& keys, std::size_t limit) override;
    // What wakes the host when a key comes; null for none.
    void set_waker(HostWaker* waker);

    // For tests and the benchmark: the keys refused or dropped so far.
    long keys_refused() const;

  private:
    struct Seat {
        std::string token;
        std::string name; // the device's own, shown to the others
        std::weak_ptr<PartyPeer> holder;
    };
    struct FedKey {
        int seat;
        std::weak_ptr<PartyPeer> from;
        LiveKey key;
    };
    PartyAnswer greet(PartyPeer& peer, std::string_view words);
    PartyAnswer choose(const std::shared_ptr<PartyPeer>& peer, std::string_view words);
    PartyAnswer keys_from(const std::shared_ptr<PartyPeer>& peer, std::string_view line);
    void note(PartyPeer& peer, std::string text);
    int watchers() const;

    const std::string code_;
    const PartyKeys rule_;
    const PartyTurnReader turn_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool stopped_ = false;
    std::vector<std::shared_ptr<PartyPeer>> peers_;
    std::map<std::string, int> wrong_codes_; // by address
    Seat seats_[PARTY_SEATS];
    std::string log_;
    bool log_full_ = false;
    std::int64_t clock_ = 0;
    std::int64_t clock_told_ = 0; // the clock as the writers were last woken for it
    int player_count_ = 0;
    int asked_told_ = 0;     // the player the devices were last told the game asks
    std::string asked_news_; // and how they were told
    bool players_known_ = false;
    bool ended_ = false;
    std::deque<FedKey> inbox_;
    std::size_t room_for_keys_ = PARTY_TYPE_AHEAD; // what the host's queue had room for
    long refused_ = 0;
    HostWaker* waker_ = nullptr;
};

// A fresh seat token: 128 random bits from the system, as 32 hexadecimal digits; empty when
// the system gives none.
std::string party_token();
// A fresh room code: six random decimal digits.
std::string party_room_code();
// Whether `text` is well-formed UTF-8 without control characters other than a line feed.
bool party_text_ok(std::string_view text);
