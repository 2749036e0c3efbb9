/*
 * Opens a running game to other devices, and joins a game opened elsewhere. PartyHosting owns a
 * room and a server built on it: start hangs the room on the recorder, attach ties room and live
 * host to each other, and finish undoes that tie. attach, how_to_join and join_code need a start
 * that returned true, while finish may also follow a failed one. The joining side shares none of
 * this state: join_party asks its questions through ask_in_terminal and returns a link already set
 * up.
 */
#include "apps/q7_party.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/turn.h"
#include "hosts/party/party_qr.h"
#include "platform/printable.h"
#include "platform/sjis.h"

namespace {

// How long the devices are given to take the end of the log once the game is over.
constexpr std::chrono::milliseconds LAST_WORDS{2000};

// The game's own view of whose turn it is, for the room.
PartyTurn game_turn() {
    const TurnView view = turn_view();
    PartyTurn turn;
    turn.player_count = view.player_count;
    turn.asked = view.asked;
    // The smaller limit ends the loop, so the copy holds even if the game's players and the room's
    // seats differ in number.
    for (int k = 0; k < MAX_PLAYERS && k < PARTY_SEATS; ++k)
        turn.names[k] = sjis_to_utf8(view.names[k]);
    return turn;
}

} // namespace

bool PartyHosting::start(const Q7Options& options, Recorder& recorder, std::string& error) {
    room_ = std::make_unique<PartyRoom>(
        party_room_code(), options.party_keys_shared ? PartyKeys::shared : PartyKeys::turns,
        game_turn);
    recorder.listener = room_.get();
    server_ = std::make_unique<PartyServer>(*room_);
    PartyServerOptions server_options;
    if (!options.party_address.empty()) server_options.address = options.party_address;
    server_options.port = options.party_port;
    server_options.page_folder = find_page_folder();
    if (!server_->start(server_options, error)) {
        // The server goes first because it was built on the room. The recorder's bare pointer must
        // not outlive the room either.
        server_.reset();
        room_.reset();
        recorder.listener = nullptr;
        return false;
    }
    return true;
}

void PartyHosting::follow(Recorder& recorder, std::time_t clock,
                          const std::vector<std::string>& arguments) {
    recorder_follow_only(recorder, room_.get(), clock, arguments);
}

std::string PartyHosting::how_to_join() const {
    const std::string address = server_->address();
    const std::string port = std::to_string(server_->port());
    // Served on every address: the ones another device may use.
    std::vector<std::string> shown{address};
    if (address == "0.0.0.0") {
        shown = party_network_addresses();
        if (shown.empty()) shown = {"127.0.0.1"};
    }
    std::string text;
    for (const std::string& at : shown)
        text += "q7: the party is at http://" + at + ":" + port + "/?party  room code " +
                room_->code() + "\n";
    if (address == "127.0.0.1")
        text += "q7: only this machine can join (--party-address 0.0.0.0 opens it to the "
                "network)\n";
    else
        text += "q7: open to the network on " + address +
                ", unencrypted: anyone there who has the code can join\n";
    if (server_->has_page())
        text +=
            "q7: others join in a browser, or with q7 --join " + shown.front() + ":" + port + "\n";
    else
        text += "q7: others join with q7 --join " + shown.front() + ":" + port +
                "; no page is built for browsers (scripts/play --party builds it)\n";
    // A code for a phone's camera, where a phone could reach the address and the terminal has
    // room for it below these lines.
    winsize size{};
    if (!shown.front().starts_with("127.") && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        const PartyQr qr = party_qr("http://" + shown.front() + ":" + port + "/?party");
        const std::vector<std::string> lines = party_qr_lines(qr);
        const int needed_rows = static_cast<int>(lines.size()) + 6;
        // A code of 17 lines needs 23 rows, and a width of 29 needs 31 columns because of the
        // indent of two.
        if (!lines.empty() && size.ws_row >= needed_rows && size.ws_col >= qr.width + 2)
            for (const std::string& line : lines) text += "  " + line + "\n";
    }
    return text;
}

PartyQr PartyHosting::join_code() const {
    if (server_->address().starts_with("127.")) return {};
    std::vector<std::string> shown{server_->address()};
    if (server_->address() == "0.0.0.0") shown = party_network_addresses();
    if (shown.empty()) return {};
    return party_qr("http://" + shown.front() + ":" + std::to_string(server_->port()) + "/?party");
}

void PartyHosting::attach(LiveHost& live) {
    // Kept so that finish can take the key feed away again.
    live_ = &live;
    room_->set_waker(live.waker());
    live.set_key_feed(room_.get());
}

void PartyHosting::finish() {
    if (!room_) return;
    // The server stops only after the wait, since the rest of the log still needs the connections.
    room_->end_game();
    room_->wait_sent(LAST_WORDS);
    // Nothing may wake the host once it is closing.
    room_->set_waker(nullptr);
    if (server_) server_->stop();
    if (live_) live_->set_key_feed(nullptr);
}

std::string find_page_folder() {
    std::error_code code;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    if (code) return "";
    const std::filesystem::path folder = program.parent_path();
    // Installed; the test suite's web build in the build folder; scripts/web's in the tree.
    for (const char* beside : {"../share/q7/web", "web/page", "../build-web"}) {
        // With the program in /usr/bin, the first candidate becomes /usr/share/q7/web.
        const std::filesystem::path page = (folder / beside).lexically_normal();
        if (std::filesystem::is_regular_file(page / "index.html", code)) return page.string();
    }
    return "";
}

std::string ask_in_terminal(const char* prompt, const sigset_t& signals_before) {
    std::fputs(prompt, stdout);
    // Looks at the last character, so the prompt must not be empty. One ending in a space keeps
    // the answer on its own line.
    std::fputs(prompt[std::strlen(prompt) - 1] == ' ' ? "" : "\n", stdout);
    std::fflush(stdout);
    sigset_t held;
    pthread_sigmask(SIG_SETMASK, &signals_before, &held);
    // Characters past 64 are read and dropped, so that they cannot answer the next question. End
    // of input ends the line too.
    std::string line;
    // A line of a few words is all any answer needs.
    for (int c; (c = std::getchar()) != '\n' && c != EOF;)
        if (line.size() < 64) line += static_cast<char>(c);
    pthread_sigmask(SIG_SETMASK, &held, nullptr);
    return line;
}

std::unique_ptr<PartyLink> join_party(const std::string& address, const sigset_t& signals_before,
                                      std::string& error) {
    std::string host;
    int port = 0;
    if (!party_address(address, host, port)) {
        error = "--join needs HOST:PORT, such as 127.0.0.1:8080, not " + printable(address);
        return nullptr;
    }
    const std::string code = ask_in_terminal("q7: the room code: ", signals_before);
    // Stays text throughout, so a code such as 012345 keeps its leading zero.
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos) {
        error = "a room code is six digits";
        return nullptr;
    }
    const std::string seat =
        ask_in_terminal("q7: your seat (1 to 8), or Enter to watch: ", signals_before);
    // Exactly one character: 08 is refused. An empty answer, also from the end of input, means
    // watching.
    if (!seat.empty() && (seat.size() != 1 || seat[0] < '1' || seat[0] > '8')) {
        error = "a seat is a number from 1 to 8";
        return nullptr;
    }
    auto link =
        std::make_unique<PartyLink>(host, port, code, seat.empty() ? "watch" : "seat " + seat);
    if (!link->join(error)) return nullptr;
    // The recording's first lines come at once.
    for (int i = 0; i < 100 && !link->follow().set_up(); ++i)
        if (!link->pump_waiting(100)) break;
    // The loop also ends when pump_waiting returns false or after 100 rounds, so success has to be
    // asked for again.
    if (!link->follow().set_up()) {
        error =
            link->follow().failure().empty() ? "the party sent no game" : link->follow().failure();
        return nullptr;
    }
    return link;
}
