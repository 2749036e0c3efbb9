/*
 * Stands between the host's game and the devices that follow it. Keys come in through frame, wait
 * in inbox_ and are moved to the game's queue by take_keys. The game's log, clock and end come in
 * through add_lines, set_clock and end_game and go out to each device through next_frame, which
 * blocks until there is something to send. lock_ guards this shared state, and changed_ wakes the
 * blocked writers. note, greet, choose and keys_from take no lock, because their callers hold it.
 * A device greets first, then chooses a seat or watching.
 */
#include "hosts/party/party_room.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "hosts/headless/script_reader.h"

namespace {

// The least time between two clock messages to one device.
constexpr auto CLOCK_GAP = std::chrono::milliseconds(20);
// A device's own name, as the others see it.
constexpr std::size_t PEER_NAME_MAX = 32;
// Keys one frame may hold (a `type` line of several characters).
constexpr std::size_t KEYS_PER_FRAME = 16;

bool random_bytes(unsigned char* bytes, std::size_t count) {
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked for, so the rest is asked for again.
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Compared in a time that does not tell how much of a guess was right.
bool same_token(const std::string& a, std::string_view b) {
    // A seat nobody has taken has an empty token, and no guess may match it, not even an empty
    // one.
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ = static_cast<unsigned char>(differ | (a[i] ^ b[i]));
    return differ == 0;
}

// The first word of `text` and what follows the blank after it.
std::string_view first_word(std::string_view text, std::string_view& rest) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        rest = {};
        return text;
    }
    rest = text.substr(blank + 1);
    return text.substr(0, blank);
}

} // namespace

std::string party_token() {
    unsigned char bytes[16];
    // An empty token means failure; choose then leaves the seat free.
    if (!random_bytes(bytes, sizeof bytes)) return "";
    static const char HEX[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // Each byte gives two digits, the high half first: 0x4f becomes "4f", so 16 bytes make the
        // 32 digits a follower expects.
        token += HEX[b >> 4];
        token += HEX[b & 15];
    }
    return token;
}

std::string party_room_code() {
    std::string code;
    while (code.size() < 6) {
        unsigned char b = 0;
        if (!random_bytes(&b, 1)) b = static_cast<unsigned char>(std::time(nullptr) + code.size());
        if (b >= 250) continue; // 250 is the largest multiple of 10 a byte holds: no digit favoured
        code += static_cast<char>('0' + b % 10);
    }
    return code;
}

bool party_text_ok(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Newline is the one character below 0x20 let through, since log frames are made of
            // lines; a tab is refused.
            if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The first byte tells the length; 0x80 to 0xC1 cannot begin a character and give 0.
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + static_cast<std::size_t>(length) > text.size())
            return false;
        // The mask keeps the first byte's own bits of the code point. For C3 A9 it is 0x1F, which
        // leaves 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t code = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char t =
                static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
        static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < LEAST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

PartyRoom::PartyRoom(std::string code, PartyKeys keys, PartyTurnReader turn)
    : code_(std::move(code)), rule_(keys), turn_(std::move(turn)) {}

int PartyRoom::watchers() const {
    // Takes no lock; choose calls it with lock_ held.
    return static_cast<int>(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->watching; }));
}

bool PartyRoom::may_connect(const std::string& address) {
    std::lock_guard hold(lock_);
    if (stopped_ || log_full_) return false;
    // Every connection counts here, also one that has not greeted yet.
    if (static_cast<int>(peers_.size()) >= PARTY_CONNECTIONS) return false;
    auto wrong = wrong_codes_.find(address);
    // greet counts the wrong codes by address, and a right code does not lower the count.
    return wrong == wrong_codes_.end() || wrong->second < PARTY_WRONG_CODES_MAX;
}

std::shared_ptr<PartyPeer> PartyRoom::connect(const std::string& address) {
    auto peer = std::make_shared<PartyPeer>();
    peer->address = address;
    std::lock_guard hold(lock_);
    peers_.push_back(peer);
    return peer;
}

void PartyRoom::disconnect(const std::shared_ptr<PartyPeer>& peer) {
    std::lock_guard hold(lock_);
    // Makes a writer blocked in next_frame return false. The seat keeps its token, so the device
    // can take it up again with "back".
    peer->closing = true;
    std::erase(peers_, peer);
    changed_.notify_all();
}

void PartyRoom::stop() {
    std::lock_guard hold(lock_);
    // From now on next_frame returns false, even with notes or log still to send.
    stopped_ = true;
    changed_.notify_all();
}

void PartyRoom::note(PartyPeer& peer, std::string text) {
    // A device that does not read its notes gets no more once PARTY_NOTES_MAX are waiting, so the
    // queue stays bounded.
    if (peer.notes.size() >= PARTY_NOTES_MAX) return;
    peer.notes.push_back(std::move(text));
    changed_.notify_all();
}

PartyAnswer PartyRoom::frame(const std::shared_ptr<PartyPeer>& peer, std::string_view text) {
    std::lock_guard hold(lock_);
    // A connection that was refused or gave way to a newer one has no more say, though frames from
    // it may still arrive.
    if (peer->closing) return {true, false, ""};
    std::string_view rest;
    const std::string_view word = first_word(text, rest);
    if (!peer->greeted) {
        if (word != "hello") return {true, false, "refused say hello first"};
        return greet(*peer, rest);
    }
    // The whole line goes on, first word included, because the script reader needs it to tell the
    // kind of line.
    if (word == "key" || word == "type") return keys_from(peer, text);
    // The choice is made once: a device with a seat or watching cannot choose again.
    if (peer->seat || peer->watching) return {true, false, "refused not in the protocol"};
    return choose(peer, text);
}

PartyAnswer PartyRoom::greet(PartyPeer& peer, std::string_view words) {
    if (words != code_) {
        ++wrong_codes_[peer.address];
        return {true, true, "refused wrong room code"};
    }
    peer.greeted = true;
    return {};
}

PartyAnswer PartyRoom::choose(const std::shared_ptr<PartyPeer>& peer, std::string_view text) {
    std::string_view rest;
    const std::string_view word = first_word(text, rest);
    if (word == "watch") {
        if (!rest.empty()) return {true, false, "refused not in the protocol"};
        if (watchers() >= PARTY_WATCHERS) return {true, false, "refused no room to watch"};
        peer->watching = true;
        note(*peer, "watching");
        // A latecomer learns whom the game is asking without waiting for the next change.
        if (!asked_news_.empty()) note(*peer, asked_news_);
        changed_.notify_all();
        return {};
    }
    if (word == "seat") {
        std::string_view name;
        const std::string_view number = first_word(rest, name);
        // One digit from 1 to PARTY_SEATS: "seat 2 ANN" gives number "2" and name "ANN". The name
        // may be empty.
        if (number.size() != 1 || number[0] < '1' || number[0] > '0' + PARTY_SEATS ||
            name.size() > PEER_NAME_MAX || name.find('\n') != std::string_view::npos)
            return {true, false, "refused not in the protocol"};
        const int n = number[0] - '0';
        // Before the game has told its number of players, any seat up to PARTY_SEATS may be taken.
        if (players_known_ && n > player_count_) return {false, false, "refused no such seat"};
        Seat& seat = seats_[n - 1];
        if (!seat.token.empty()) return {false, false, "refused seat taken"};
        seat.token = party_token();
        if (seat.token.empty()) return {true, false, "refused no random numbers for a token"};
        seat.name = std::string(name);
        seat.holder = peer;
        peer->seat = n;
        note(*peer, "seat " + std::to_string(n) + " " + seat.token);
        if (!asked_news_.empty()) note(*peer, asked_news_);
        return {};
    }
    if (word == "back") {
        for (int n = 1; n <= PARTY_SEATS; ++n) {
            Seat& seat = seats_[n - 1];
            if (!same_token(seat.token, rest)) continue;
            // The same device come back: a connection it left behind gives way.
            if (auto old = seat.holder.lock(); old && old != peer) {
                // The old connection's writer ends at its next look, and seat 0 leaves one holder.
                // Keys it sent earlier stay in inbox_ under the seat's number.
                old->closing = true;
                old->seat = 0;
            }
            seat.holder = peer;
            peer->seat = n;
            note(*peer, "seat " + std::to_string(n) + " " + seat.token);
            if (!asked_news_.empty()) note(*peer, asked_news_);
            return {};
        }
        return {true, false, "refused unknown token"};
    }
    return {true, false, "refused not in the protocol"};
}

PartyAnswer PartyRoom::keys_from(const std::shared_ptr<PartyPeer>& peer, std::string_view line) {
    if (!peer->seat) {
        if (!peer->watching) return {true, false, "refused choose a seat or watch first"};
        note(*peer, "note watchers do not play");
        return {};
    }
    ScriptLines reader(false);
    // Keys are gathered first and queued afterwards, so a frame with a bad line or too many keys
    // adds none of them.
    std::vector<ScriptKey> keys;
    std::string error;
    if (!reader.line(
            line, false, [&](ScriptKey key) { keys.push_back(std::move(key)); }, error) ||
        keys.size() > KEYS_PER_FRAME)
        return {true, false, "refused not a key"};
    bool taken = false;
    for (ScriptKey& key : keys) {
        // The room is what take_keys left at its last look. With room for 3 and 2 waiting, a frame
        // of 4 keys adds 1; the other 3 are dropped and counted, but the device is not refused.
        if (inbox_.size() >= room_for_keys_) {
            ++refused_;
            continue;
        }
        LiveKey live;
        live.pc_key = key.pc_key;
        live.bytes = std::move(key.bytes);
        inbox_.push_back({peer->seat, peer, std::move(live)});
        taken = true;
    }
    // A frame whose keys were all dropped does not wake the host. wake runs with lock_ held.
    if (taken && waker_) waker_->wake();
    return {};
}

void PartyRoom::take_keys(std::deque<LiveKey>& keys, std::size_t limit) {
    std::lock_guard hold(lock_);
    // turn_ is called with lock_ held, so it must not call back into the room's locking methods.
    const PartyTurn view = turn_ ? turn_() : PartyTurn{};
    player_count_ = view.player_count;
    players_known_ = view.player_count > 0;
    // Before the game has asked anyone, the parent's device speaks for the table.
    const int asked = view.asked ? view.asked : 1;
    // Told once per change: asked_told_ remembers the last seat named, and asked_news_ keeps the
    // words for devices that join later.
    if (view.asked && view.asked != asked_told_) {
        asked_told_ = view.asked;
        asked_news_ = "asked " + std::to_string(asked) + " " + view.names[asked - 1];
        for (auto& peer : peers_)
            if (peer->seat || peer->watching) note(*peer, asked_news_);
    }
    while (!inbox_.empty()) {
        FedKey fed = std::move(inbox_.front());
        inbox_.pop_front();
        // What counts is whose turn it is now, not when the key was sent. With seat 2 asked, a key
        // from seat 1 is dropped and its sender is told that it is seat 2's turn.
        if (rule_ == PartyKeys::turns && fed.seat != asked) {
            ++refused_;
            if (auto from = fed.from.lock())
                note(*from, "turn " + std::to_string(asked) + " " + view.names[asked - 1]);
            continue;
        }
        // With the game's queue full the key is dropped and counted, and the loop goes on until
        // the inbox is empty.
        if (keys.size() >= limit) {
            ++refused_;
            continue;
        }
        keys.push_back(std::move(fed.key));
    }
    // Until the next look, the devices may add only what the queue has room for now: it only
    // empties meanwhile, so the keys waiting never pass the type-ahead.
    room_for_keys_ = limit > keys.size() ? limit - keys.size() : 0;
}

void PartyRoom::set_waker(HostWaker* waker) {
    std::lock_guard hold(lock_);
    waker_ = waker;
}

long PartyRoom::keys_refused() const {
    std::lock_guard hold(lock_);
    return refused_;
}

void PartyRoom::add_lines(std::string_view lines) {
    std::lock_guard hold(lock_);
    // Once a piece was left out, nothing more is added: a log with a gap would play as another
    // game.
    if (log_full_) return;
    if (log_.size() + lines.size() > PARTY_LOG_MAX) {
        log_full_ = true;
        // A note that begins with "refused " has next_frame close the connection after it is
        // taken.
        for (auto& peer : peers_) note(*peer, "refused the game has grown too long to follow");
    } else {
        log_ += lines;
    }
    changed_.notify_all();
}

void PartyRoom::set_clock(std::int64_t game_ms) {
    std::lock_guard hold(lock_);
    // Game time only goes forward. Lines for the keys up to this time must be added before it is
    // set, because a follower takes the clock as word that they have all come.
    if (game_ms <= clock_) return;
    clock_ = game_ms;
    // The writers look at most once per gap anyway.
    if (clock_ - clock_told_ >= CLOCK_GAP.count()) {
        clock_told_ = clock_;
        changed_.notify_all();
    }
}

void PartyRoom::end_game() {
    std::lock_guard hold(lock_);
    // The log must be whole by now: a device that has been sent "end" gets nothing after it.
    ended_ = true;
    changed_.notify_all();
}

void PartyRoom::wait_sent(std::chrono::milliseconds limit) {
    std::unique_lock hold(lock_);
    // Waits for the followers to leave, not just for "end" to be taken: a peer stops counting when
    // disconnect removes it or it is marked closing. After `limit` it returns all the same.
    changed_.wait_for(hold, limit, [&] {
        return std::none_of(peers_.begin(), peers_.end(), [](const auto& peer) {
            return (peer->seat || peer->watching) && !peer->closing;
        });
    });
}

bool PartyRoom::next_frame(const std::shared_ptr<PartyPeer>& peer, std::string& frame) {
    std::unique_lock hold(lock_);
    for (;;) {
        // Once the end is sent, the connection is closed from here, by the WebSocket's own
        // closing handshake: the device reads every frame before it.
        if (stopped_ || peer->closing || peer->end_sent) return false;
        // Notes go first: a follower waiting for "seat" or "watching" drops log frames that come
        // before it.
        if (!peer->notes.empty()) {
            frame = std::move(peer->notes.front());
            peer->notes.pop_front();
            if (frame.starts_with("refused ")) peer->closing = true;
            return true;
        }
        const bool following = peer->seat || peer->watching;
        // The log goes before the clock, so a follower that reads a time already has every line
        // the room held when it was sent.
        if (following && peer->log_sent < log_.size()) {
            std::size_t end = std::min(log_.size(), peer->log_sent + PARTY_LOG_FRAME);
            // Whole lines only; the log's lines are far shorter than a frame.
            if (end < log_.size()) {
                // The cut falls after the last newline of the piece. For a piece from 1000 to 1500
                // with that newline at 1479, end is 1480 and 480 bytes go out. Without a newline
                // the piece goes whole, and the follower joins the parts.
                const std::size_t last = log_.rfind('\n', end - 1);
                if (last != std::string::npos && last >= peer->log_sent) end = last + 1;
            }
            frame = "log\n" + log_.substr(peer->log_sent, end - peer->log_sent);
            peer->log_sent = end;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (following && clock_ != peer->clock_sent) {
            if (now >= peer->clock_at + CLOCK_GAP) {
                peer->clock_sent = clock_;
                peer->clock_at = now;
                // Only the present time is sent; those passed during the gap are skipped.
                frame = "clock " + std::to_string(clock_);
                return true;
            }
            // Sleeps until the gap is over, but a change wakes it early, and the loop then looks
            // at notes and log again.
            changed_.wait_until(hold, peer->clock_at + CLOCK_GAP);
            continue;
        }
        if (following && ended_ && !peer->end_sent) {
            // Reached only with notes, log and clock all sent.
            peer->end_sent = true;
            changed_.notify_all();
            frame = "end";
            return true;
        }
        changed_.wait(hold);
    }
}
