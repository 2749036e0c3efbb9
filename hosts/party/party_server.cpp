/*
 * Serves one folder's files over HTTP and carries text frames between WebSocket connections and
 * the room. start() lists the folder, starts civetweb and registers the static functions of Hooks,
 * each of which gets the PartyServer back as its user data. An accepted connection gets a
 * PartyConnection: frames arrive on civetweb's thread and go to room_.frame, while a writer thread
 * of its own sends what room_.next_frame yields. on_close joins that writer and frees the
 * connection. stop() has to release the room's waiting writers before it stops civetweb.
 */
#include "hosts/party/party_server.h"

#include <civetweb.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace {

// How long a wrong room code waits for its answer.
constexpr auto WRONG_CODE_PAUSE = std::chrono::seconds(1);
// Threads for connections: every WebSocket holds one; a few more serve the page's files.
constexpr int SERVER_THREADS = PARTY_CONNECTIONS + 8;

// A name the page's folder may serve: letters, digits and ".-_", not beginning with a dot.
bool servable_name(const std::string& name) {
    // The leading-dot test also drops the "." and ".." that readdir returns. No slash is accepted,
    // so a name that passes stays a single path component.
    if (name.empty() || name[0] == '.' || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

// "a.b.c.d" with each part 0..255 and no leading zeros: an address, not a name.
bool ipv4_literal(std::string_view host) {
    int parts = 0;
    std::size_t i = 0;
    // Each pass reads at most three digits and then, except after the fourth part, a dot. "256"
    // fails on its value and "01" on its zero; "1234" is read as 123 and then fails because a 4
    // stands where the dot belongs. The test i == start comes first, so host[start] is read only
    // when a digit is there.
    while (parts < 4) {
        std::size_t start = i;
        int value = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3)
            value = value * 10 + (host[i++] - '0');
        if (i == start || value > 255 || (host[start] == '0' && i - start > 1)) return false;
        ++parts;
        if (parts < 4) {
            if (i >= host.size() || host[i] != '.') return false;
            ++i;
        }
    }
    // Anything left after the fourth part, such as a port, makes it no literal.
    return i == host.size();
}

} // namespace

// The built page's files, as listed once at the start: nothing else is ever served, and no
// folder is listed.
struct PartyPages {
    std::string folder;
    std::set<std::string> names;
};

// One WebSocket connection: the room's peer and the thread that writes to it.
struct PartyConnection {
    // Made in on_ready and deleted in on_close; in between civetweb holds the only lasting pointer
    // to it, as the connection's user data.
    std::shared_ptr<PartyPeer> peer;
    std::thread writer;
};

struct PartyServer::Hooks {
    // The Host header names this server by an address (with its port, or none, as civetweb's
    // own client sends it), and any Origin is this server's own.
    static bool same_server(const mg_connection* conn, int port) {
        const char* host = mg_get_header(conn, "Host");
        if (!host) return false;
        const std::string_view named(host);
        const std::size_t colon = named.rfind(':');
        const std::string_view name = named.substr(0, colon);
        if (colon != std::string_view::npos && named.substr(colon + 1) != std::to_string(port))
            return false;
        if (name != "localhost" && !ipv4_literal(name)) return false;
        const char* origin = mg_get_header(conn, "Origin");
        return !origin || std::string_view(origin) == "http://" + std::string(named);
    }

    // A result other than 0 tells civetweb that the message is dealt with, so it writes no log of
    // its own.
    static int log_message(const mg_connection*, const char*) { return 1; }

    // The number returned tells civetweb that the request was handled and with which status; 0
    // would mean that it was not handled.
    static int on_page(mg_connection* conn, void* data) {
        auto* server = static_cast<PartyServer*>(data);
        const mg_request_info* request = mg_get_request_info(conn);
        if (!same_server(conn, server->port_)) {
            mg_send_http_error(conn, 403, "%s", "Not this server's address.\n");
            return 403;
        }
        const std::string method = request->request_method ? request->request_method : "";
        if (method != "GET" && method != "HEAD") {
            mg_send_http_error(conn, 405, "%s", "Only GET and HEAD.\n");
            return 405;
        }
        std::string name = request->local_uri_raw ? request->local_uri_raw : "";
        if (name == "/") name = "/index.html";
        name = name.substr(1);
        const PartyPages& pages = *server->pages_;
        // The set is empty when no folder was given, when it could not be opened and when it held
        // nothing servable; all three get this answer.
        if (pages.names.empty()) {
            mg_send_http_error(conn, 404, "%s",
                               "This q7 has no page to serve: build it with scripts/web "
                               "(or scripts/play --party) and install it with the program.\n");
            return 404;
        }
        // The set is asked, not the disk: a file added after start() is not found, and a path with
        // a further slash matches nothing.
        if (!pages.names.count(name)) {
            mg_send_http_error(conn, 404, "%s", "Not found.\n");
            return 404;
        }
        mg_send_file(conn, (pages.folder + "/" + name).c_str());
        return 200;
    }

    static int on_connect(const mg_connection* conn, void* data) {
        auto* server = static_cast<PartyServer*>(data);
        // To civetweb 1 means refuse and 0 means go on with the handshake. The headers are checked
        // first, so the room is not asked about a request that fails them.
        if (!same_server(conn, server->port_)) return 1;
        return server->room_.may_connect(mg_get_request_info(conn)->remote_addr) ? 0 : 1;
    }

    static void on_ready(mg_connection* conn, void* data) {
        auto* server = static_cast<PartyServer*>(data);
        auto* connection = new PartyConnection;
        connection->peer = server->room_.connect(mg_get_request_info(conn)->remote_addr);
        mg_set_user_connection_data(conn, connection);
        PartyRoom* room = &server->room_;
        // The thread holds its own shared_ptr to the peer but only a bare pointer to conn, which
        // stays valid because on_close joins the thread before it returns. The loop ends when the
        // room has no more for this peer or when a write fails.
        connection->writer = std::thread([room, conn, peer = connection->peer] {
            std::string frame;
            while (room->next_frame(peer, frame))
                if (mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, frame.data(),
                                       frame.size()) <= 0)
                    break;
            // Done with it (taken over, refused, the game over): the device is told to go.
            mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, "", 0);
        });
    }

    // Returning 1 keeps the connection open and 0 closes it.
    static int on_data(mg_connection* conn, int flags, char* data, size_t length, void* user) {
        auto* server = static_cast<PartyServer*>(user);
        auto* connection = static_cast<PartyConnection*>(mg_get_user_connection_data(conn));
        if (!connection) return 0;
        // The low four bits are the opcode and 0x80 marks a final frame: 0x81 is a whole text
        // message, while 0x01 begins a fragmented one and closes the connection below.
        const int opcode = flags & 0x0F;
        if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
        // One whole text frame a message: no binary, no fragments, nothing long, only UTF-8.
        const bool whole = (flags & 0x80) != 0;
        if (opcode != MG_WEBSOCKET_OPCODE_TEXT || !whole || length > PARTY_FRAME_MAX) return 0;
        const std::string_view text(data, length);
        // party_text_ok lets a line feed through, so it is refused here separately.
        if (!party_text_ok(text) || text.find('\n') != std::string_view::npos) return 0;
        const PartyAnswer answer = server->room_.frame(connection->peer, text);
        // The pause comes before the refusal is sent, and it holds up only the thread that serves
        // this connection.
        if (answer.slow) std::this_thread::sleep_for(WRONG_CODE_PAUSE);
        if (!answer.refusal.empty())
            mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, answer.refusal.data(),
                               answer.refusal.size());
        return answer.close ? 0 : 1;
    }

    static void on_close(const mg_connection* conn, void* data) {
        auto* server = static_cast<PartyServer*>(data);
        auto* connection = static_cast<PartyConnection*>(mg_get_user_connection_data(conn));
        if (!connection) return;
        // The order matters: the writer may be waiting in next_frame, so the room is told first,
        // then the thread is joined, and only then is its std::thread destroyed, which must not
        // happen while it is joinable.
        server->room_.disconnect(connection->peer);
        if (connection->writer.joinable()) connection->writer.join();
        delete connection;
    }
};

bool PartyServer::start(const PartyServerOptions& options, std::string& error) {
    options_ = options;
    pages_ = std::make_unique<PartyPages>();
    pages_->folder = options.page_folder;
    // A folder that is not given or cannot be opened is no error: the names stay empty and the
    // server still starts, for has_page() to report.
    if (DIR* dir = options.page_folder.empty() ? nullptr : opendir(options.page_folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat info {};
            // Regular files only, found by their own names: no link leads out of the folder.
            if (servable_name(name) &&
                lstat((options.page_folder + "/" + name).c_str(), &info) == 0 &&
                S_ISREG(info.st_mode))
                pages_->names.insert(name);
        }
        closedir(dir);
    }
    // The address becomes part of civetweb's listening_ports text, which has a syntax of its own
    // for lists and options; a plain literal keeps it to one port.
    if (!ipv4_literal(options.address)) {
        error = "the party's address must be an IPv4 address such as 127.0.0.1 or 0.0.0.0, not " +
                options.address;
        return false;
    }
    mg_init_library(0);
    const std::string ports = options.address + ":" + std::to_string(options.port);
    // Eight seats, 32 watchers and 8 more make 48 connections; with 8 further threads for files
    // that is 56.
    const std::string threads = std::to_string(SERVER_THREADS);
    // Pairs of name and value, closed by nullptr. The strings behind ports and threads must
    // outlive the mg_start2 call.
    const char* config[] = {
        "listening_ports",
        ports.c_str(),
        "num_threads",
        threads.c_str(),
        "request_timeout_ms",
        "5000",
        "websocket_timeout_ms",
        "10000",
        "enable_websocket_ping_pong",
        "yes",
        "enable_directory_listing",
        "no",
        "enable_keep_alive",
        "no",
        "max_request_size",
        "4096",
        nullptr,
    };
    mg_callbacks callbacks{};
    callbacks.log_message = Hooks::log_message;
    mg_init_data init{};
    init.callbacks = &callbacks;
    init.user_data = this;
    init.configuration_options = config;
    char text[256] = {};
    mg_error_data failure{};
    failure.text = text;
    failure.text_buffer_size = sizeof text;
    context_ = mg_start2(&init, &failure);
    if (!context_) {
        error = std::string("cannot serve the party on ") + ports + ": " +
                (text[0] ? text : "the server did not start");
        return false;
    }
    mg_server_port listening[4] = {};
    // With port 0 the system picks, so the real number is asked for here; same_server compares the
    // Host header with it.
    const int count = mg_get_server_ports(context_, 4, listening);
    port_ = count > 0 ? listening[0].port : options.port;
    mg_set_request_handler(context_, "/", Hooks::on_page, this);
    mg_set_websocket_handler(context_, "/party", Hooks::on_connect, Hooks::on_ready, Hooks::on_data,
                             Hooks::on_close, this);
    return true;
}

PartyServer::PartyServer(PartyRoom& room) : room_(room) {}

bool PartyServer::has_page() const {
    // False before start(), and also when the folder has files but no index.html.
    return pages_ && pages_->names.count("index.html");
}

PartyServer::~PartyServer() {
    stop();
}

void PartyServer::stop() {
    // The context is null before a successful start and after a stop, so a second call, or the
    // destructor's, does nothing.
    if (!context_) return;
    // mg_stop waits for its threads, and these wait in on_close for the writers. Ending the waits
    // of next_frame first lets the writers finish; otherwise mg_stop could wait on them without
    // end.
    room_.stop();
    mg_stop(context_);
    context_ = nullptr;
}
